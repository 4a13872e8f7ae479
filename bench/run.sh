#!/usr/bin/env bash
# Builds and runs the benchmarks: the host ones natively, the Windows ones
# under Wine on a display of their own. Each prints its figure as a ratio
# against a reference measured in the same run.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"

ensure_packages g++ libgtest-dev libbenchmark-dev "${BUILD_PACKAGES[@]}" "${WINE_PACKAGES[@]}"

cmake -S "$QUARVEL_ROOT" -B "$QUARVEL_ROOT/build/bench-host" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$QUARVEL_ROOT/build/bench-host" -j"$(nproc)" --target match_bench
"$QUARVEL_ROOT/build/bench-host/bench/match_bench" --benchmark_min_time=0.5
# How many of a typical Start menu's programs a first run finds (the README's figure).
cmake --build "$QUARVEL_ROOT/build/bench-host" -j"$(nproc)" --target startmenu_figure
"$QUARVEL_ROOT/build/bench-host/bench/startmenu_figure"

build_windows wait_bench
build_windows startup_bench
build_windows bare_window
build_windows quarvel

start_scratch_run bench
export WINEPREFIX=$PREFIX
start_virtual_display 1024x768
make_prefix "$WINEPREFIX"
# The bench display has no window manager: unmanaged windows spare every
# hiding Wine's 2 s wait for one, which the desk's start to the tray would pay.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
mkdir -p "$WINEPREFIX/drive_c/bench"
cp "$QUARVEL_ROOT"/resources/icone.ico "$QUARVEL_ROOT"/resources/icone2.ico "$WINEPREFIX/drive_c/bench/"
cd "$WINEPREFIX/drive_c/bench"
# The polling loop's message calls are answered by the wine server: its
# processor time is the loop's too. The bench reads it from /proc, by the
# server's id, the one whose environment names this prefix.
# A server started by the commands above may still be lingering: it goes
# first, and the one that stays is started on purpose.
wineserver -w
wineserver -p
server_pid=
for _ in $(seq 50); do
    for proc in /proc/[0-9]*; do
        case $(cat "$proc/comm" 2>/dev/null) in wineserver*) ;; *) continue ;; esac
        { tr '\0' '\n' <"$proc/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && server_pid=${proc#/proc/}
    done
    [ -n "$server_pid" ] && break
    sleep 0.1
done
[ -n "$server_pid" ] || say "bench: the wine server's id was not found; the wait's figure leaves its share out"
QUARVEL_WINESERVER_PID=$server_pid wine "$QUARVEL_ROOT/build/win32/wait_bench.exe" </dev/null

# The desk as a user has it after the search: every slot filled, here with
# the first 82 programs of the system folder, each with its own shell icon.
desk_dir=$WINEPREFIX/drive_c/bench/desk
install_desk "$QUARVEL_ROOT/build/win32/quarvel.exe" "$desk_dir"
# Measured as users run it.
strip_program "$QUARVEL_ROOT/build/win32/quarvel.exe" "$desk_dir/quarvel.exe"
printf ' 1 \r\nhttp://\r\nhttp://\r\n 1 \r\n 0 \r\n 1 \r\n 1 \r\n' >"$desk_dir/ecore.dat"
: >"$desk_dir/ipath.dat"
: >"$desk_dir/iprog.dat"
find "$WINEPREFIX/drive_c/windows/system32" -maxdepth 1 -name '*.exe' | sort | head -n 82 | while read -r exe; do
    name=$(basename "$exe")
    printf 'C:\\windows\\system32\\%s\r\n' "$name" >>"$desk_dir/ipath.dat"
    printf '%s\r\n' "${name%.exe}" >>"$desk_dir/iprog.dat"
done
[ "$(wc -l <"$desk_dir/ipath.dat")" -eq 82 ] || { say "bench: fewer than 82 programs to fill the slots"; exit 1; }
wine "$QUARVEL_ROOT/build/win32/startup_bench.exe" 'C:\bench\desk\quarvel.exe' \
    "$(winepath -w "$QUARVEL_ROOT/build/win32/bare_window.exe")" 'C:\bench\desk' </dev/null

# The application search on a drive of 150,000 files, in a prefix of its own.
"$QUARVEL_ROOT/bench/search.sh"
