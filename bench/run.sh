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
wine "$QUARVEL_ROOT/build/win32/wait_bench.exe" </dev/null

# The desk as a user has it after the search: every slot filled, here with
# the first 82 programs of the system folder, each with its own shell icon.
desk_dir=$WINEPREFIX/drive_c/bench/desk
install_desk "$QUARVEL_ROOT/build/win32/quarvel.exe" "$desk_dir"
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
