#!/usr/bin/env bash
# Builds and runs the benchmarks: the host ones natively, the Windows ones
# under Wine on a display of their own. Each prints its figure as a ratio
# against a reference run in the same process.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"

ensure_packages g++ libgtest-dev libbenchmark-dev "${BUILD_PACKAGES[@]}" "${WINE_PACKAGES[@]}"

cmake -S "$QUARVEL_ROOT" -B "$QUARVEL_ROOT/build/bench-host" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$QUARVEL_ROOT/build/bench-host" -j"$(nproc)" --target match_bench
"$QUARVEL_ROOT/build/bench-host/bench/match_bench" --benchmark_min_time=0.5

build_windows wait_bench

work=$(mktemp -d /tmp/quarvel-bench.XXXXXX)
export WINEPREFIX=$work/prefix HOME=$work/home
mkdir -p "$HOME"
xvfb_pid=
cleanup() {
    WINEPREFIX=$work/prefix wineserver -k >/dev/null 2>&1 || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n1 "$work/display")
make_prefix "$WINEPREFIX"
mkdir -p "$WINEPREFIX/drive_c/bench"
cp "$QUARVEL_ROOT"/resources/icone.ico "$QUARVEL_ROOT"/resources/icone2.ico "$WINEPREFIX/drive_c/bench/"
cd "$WINEPREFIX/drive_c/bench"
wine "$QUARVEL_ROOT/build/win32/wait_bench.exe" </dev/null
