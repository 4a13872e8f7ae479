#!/usr/bin/env bash
# Takes the README's picture of the help as Windows Vista and later show it:
# quarvel.chm, made from resources/quarvel.but as the build makes it, opened
# in Debian's xCHM on a virtual display of its own.
#   tools/help-screenshot.sh [OUT.png]   (docs/help.png unless told)
set -euo pipefail
# shellcheck source=../scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"

out=${1:-$QUARVEL_ROOT/docs/help.png}
mkdir -p "$(dirname "$out")"
out=$(cd "$(dirname "$out")" && pwd)/$(basename "$out")
ensure_packages halibut xchm xvfb xauth x11-utils imagemagick

start_scratch_run help-shot
viewer_pid=
# The viewer first, then the display it draws on.
end_viewer() {
    local status=$?
    if [ -n "$viewer_pid" ]; then
        kill "$viewer_pid" 2>/dev/null || true
        wait "$viewer_pid" 2>/dev/null || true
    fi
    (exit "$status")
    end_scratch_run
}
trap end_viewer EXIT

(cd "$WORK" && halibut --chm=quarvel.chm "$QUARVEL_ROOT/resources/quarvel.but")
# The viewer's window where the picture wants it, with room for the
# contents beside the page; xCHM reads its settings from the home.
mkdir -p "$HOME/.config"
cat >"$HOME/.config/xchm.conf" <<'EOF'
[Position]
xOrig=0
yOrig=0
width=660
height=460
[Sash]
leftMargin=220
EOF
start_virtual_display 1024x768

xchm "$WORK/quarvel.chm" >"$WORK/xchm.log" 2>&1 &
viewer_pid=$!
window=
for _ in $(seq 100); do
    window=$(xwininfo -root -tree | sed -n 's/^ *\(0x[0-9a-f]*\) "xCHM[^"]*: Quar-vel Help".*/\1/p' | head -n1)
    [ -n "$window" ] && break
    kill -0 "$viewer_pid" 2>/dev/null || break
    sleep 0.1
done
[ -n "$window" ] || { say "xCHM showed no window for quarvel.chm"; cat "$WORK/xchm.log" >&2; exit 1; }
# Its contents and first page are laid out after the window shows.
sleep 3
import -window "$window" "$out"
say "the help's picture is in $out"
