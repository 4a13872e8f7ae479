#!/usr/bin/env bash
# The application search's benchmark under Wine, on its own:
#   bench/search.sh [RUNS [WAY_RUNS]]
# RUNS searches and as many references (5 unless told), WAY_RUNS listings
# for each way of starting the interpreter (3 unless told). A prefix of its
# own gets C: as wineboot makes it (875 files, 111 programs) and D:, made
# here on the Linux side: 152,000 files in 11,000 folders, 12,000 of them
# programs, the proportions of a well-used drive. No other drive from C to M.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"

runs=${1:-5}
way_runs=${2:-3}
ensure_packages "${BUILD_PACKAGES[@]}" "${WINE_PACKAGES[@]}"
build_windows search_bench
build_windows quarvel
started=$SECONDS

start_scratch_run search-bench
export WINEPREFIX=$PREFIX
start_virtual_display 1024x768
make_prefix "$WINEPREFIX"
# Unmanaged windows spare every hiding Wine's 2 s wait for a window manager.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1

for letter in d e f g h i j k l m; do rm -f "$PREFIX/dosdevices/$letter:"; done
drive=$WORK/drive_d
mkdir -p "$drive"/{000..999}/{0..9}
printf '%s\n' "$drive"/{000..999}/{0..9}/data{00..13}.dat | xargs -d '\n' touch
printf '%s\n' "$drive"/{000..999}/{0..9}/prog.exe "$drive"/{000..999}/{0..1}/tool.exe | xargs -d '\n' touch
# A few programs the library knows, so that the search fills slots; one in a
# folder whose name tells the code page a listing was written in.
for program in 'Jeux é/Mozilla Firefox/firefox.exe' '7-Zip/7zFM.exe' 'VideoLAN/VLC/vlc.exe'; do
    mkdir -p "$drive/$(dirname "$program")"
    touch "$drive/$program"
done
ln -s "$drive" "$PREFIX/dosdevices/d:"

desk_dir=$WINEPREFIX/drive_c/bench/desk
install_desk "$QUARVEL_ROOT/build/win32/quarvel.exe" "$desk_dir"
# Measured as users run it.
strip_program "$QUARVEL_ROOT/build/win32/quarvel.exe" "$desk_dir/quarvel.exe"
say "search bench: D: holds $(find "$drive" -type f | wc -l) files, $(find "$drive" -name '*.exe' | wc -l) programs"

cd "$WINEPREFIX/drive_c/bench"
# No standard handle of the bench is a terminal: Wine gives a program with a
# terminal on any of them a console with a console host, which the
# reference's listings would inherit and pay for at every line.
wine "$QUARVEL_ROOT/build/win32/search_bench.exe" 'C:\bench\desk' D "$runs" "$way_runs" </dev/null 2>&1 | tr -d '\r'
say "search bench: done in $((SECONDS - started)) s"
