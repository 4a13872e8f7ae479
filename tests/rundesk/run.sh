#!/bin/bash
# scripts/run-desk as a newcomer meets it, with no terminal and no display:
#   tests/rundesk/run.sh [--64]
# (--64: scripts/run-desk --64, the 64-bit program in its 64-bit prefix.)
# A first run whose search ends the desk (stood in for: the first value of
# ecore.dat set as the search sets it, the desk ended) is started again;
# Ctrl-C (SIGINT to the script's process group, as a terminal sends it) ends
# the desk, every Wine program and the display without a word from Wine or X; a second run says nothing of sound that the first said. The
# exit status is 0 when every check held.
set -euo pipefail
# shellcheck source=../../scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"
step() { say "rundesk: $*"; }
ensure_packages "${WINE_PACKAGES[@]}" python3
run_desk_args=()
prefix_name=prefix
wine_tools=wine
case ${1:-} in
    '') ;;
    --64)
        run_desk_args=(--64)
        prefix_name=prefix64
        # The 32-bit taskkill cannot end a 64-bit desk.
        wine_tools=$WINE64_LOADER
        export WINEARCH=win64
        ensure_packages "${WINE64_PACKAGES[@]}"
        ;;
    *) echo "usage: $0 [--64]" >&2; exit 2 ;;
esac

WORK=$(mktemp -d /tmp/quarvel-rundesk.XXXXXX)
export XDG_DATA_HOME=$WORK/data
unset DISPLAY WAYLAND_DISPLAY
group=
finish() {
    local status=$?
    set +e
    [ -z "$group" ] || kill -KILL -- "-$group" 2>/dev/null
    WINEPREFIX=$XDG_DATA_HOME/quarvel/$prefix_name wineserver -k >/dev/null 2>&1
    rm -rf "$WORK"
    exit "$status"
}
trap finish EXIT

failed=0
check() {
    if eval "$2"; then step "ok   $1"; else step "FAIL $1"; failed=1; fi
}

# A session of its own whose Ctrl-C is not ignored, as a terminal's is not.
start_run() {
    python3 -c 'import os, signal, sys
signal.signal(signal.SIGINT, signal.SIG_DFL)
os.setsid()
os.execvp(sys.argv[1], sys.argv[1:])' "$QUARVEL_ROOT/scripts/run-desk" ${run_desk_args[@]+"${run_desk_args[@]}"} \
        >"$1" 2>&1 </dev/null &
    group=$!
}
# Waits up to SECONDS for a line of the log.
wait_for() {
    local log=$1 pattern=$2 seconds=$3
    for _ in $(seq $((seconds * 10))); do
        grep -q -- "$pattern" "$log" && return 0
        kill -0 "$group" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
# The desk's process in the run's group; none yet is an empty answer.
desk_process() {
    ps -eo pid=,pgid=,args= | awk -v g="$group" '$2 == g && /quarvel\.exe/ { print $1; exit }'
}
wait_for_desk() {
    local pid
    for _ in $(seq 300); do
        pid=$(desk_process)
        [ -z "$pid" ] || [ "$pid" = "${1:-}" ] || { echo "$pid"; return 0; }
        sleep 0.1
    done
    return 1
}
# Ctrl-C, then up to 30 s for the whole run to end; its exit status in
# $status.
interrupt() {
    kill -INT -- "-$group"
    for _ in $(seq 300); do
        ps -eo pgid= | grep -qx " *$group" || break
        sleep 0.1
    done
    status=0
    wait "$group" || status=$?
}

# Once the desk is started, every line is run-desk's own: Wine, the desk and
# X say nothing, a broken connection to the display least of all.
quiet_after_start() {
    ! sed -n '/starting the desk/,$p' "$1" | grep -v '^quarvel: ' | grep -q .
}

install_dir=$XDG_DATA_HOME/quarvel/$prefix_name/drive_c/Program\ Files/Quarvel
step "a first run"
first=$WORK/first.log
start_run "$first"
wait_for "$first" 'starting the desk' 600 || { cat "$first" >&2; step "run-desk did not start the desk"; exit 1; }
desk=$(wait_for_desk) || { cat "$first" >&2; step "no desk came up"; exit 1; }
display=$(sed -n 's/.*virtual display of its own, :\([0-9]*\)$/\1/p' "$first")
if [ ${#run_desk_args[@]} -gt 0 ]; then
    # Wine runs a 64-bit program in its 64-bit loader, which Linux names.
    check "the desk is the 64-bit program, in a 64-bit prefix" \
        'grep -q "^#arch=win64" "$XDG_DATA_HOME/quarvel/prefix64/system.reg" &&
         readlink "/proc/$desk/exe" | grep -q "wine64"'
fi
# What the search leaves once it has begun; then the desk ends, as the search ends it.
printf ' 1 \r\nhttp://\r\nhttp://\r\n 1 \r\n 0 \r\n 1 \r\n 1 \r\n' >"$install_dir/ecore.dat"
DISPLAY=:$display WINEPREFIX=$XDG_DATA_HOME/quarvel/$prefix_name "$wine_tools" taskkill /f /im quarvel.exe \
    </dev/null >/dev/null 2>&1
check "the desk is started again after the first run's search" \
    'wait_for "$first" "starting the desk again" 30 && again=$(wait_for_desk "$desk")'
interrupt
group_left=$(ps -eo pgid= | grep -cx " *$group" || true)
check "Ctrl-C ends the run" '[ "$status" = 130 ] && [ "$group_left" = 0 ]'
check "Ctrl-C ends the display" '[ -n "$display" ] && [ ! -e "/tmp/.X$display-lock" ]'
check "nothing but run-desk speaks once the desk is up (no broken X connection)" 'quiet_after_start "$first"'

step "a second run"
second=$WORK/second.log
start_run "$second"
wait_for "$second" 'starting the desk' 600 || { cat "$second" >&2; step "run-desk did not start the desk"; exit 1; }
wait_for_desk >/dev/null || { cat "$second" >&2; step "no desk came up"; exit 1; }
interrupt
check "a second run says nothing of sound the first said" '! grep -q "sound" "$second"'
check "a normal start is not started again" '! grep -q "starting the desk again" "$second"'
check "Ctrl-C ends the second run quietly" '[ "$status" = 130 ] && quiet_after_start "$second"'
group=

if [ $failed -ne 0 ]; then
    step "what the runs said:"
    sed 's/^/  first:  /' "$first" >&2
    sed 's/^/  second: /' "$second" >&2
fi
exit $failed
