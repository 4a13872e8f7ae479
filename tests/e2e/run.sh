#!/bin/bash
# Runs the end-to-end suite under Wine against a cross-built tree:
#   tests/e2e/run.sh [--config plain|users|windows10] BUILD_DIR [GTEST_ARGS...]
# (BUILD_DIR as made for build/win32). Everything it needs is its own: a small
# HOME, a fresh prefix copied from a cached template, an X display and a
# wineserver, all ended when it ends. No terminal or display is needed.
#
# Three configurations:
#   plain  (the default) every story but those of UsersE2E.cpp and
#          DpiE2E.cpp, in the friendliest Windows there is: the desk in
#          C:\Program Files\Quarvel, a drive root anyone may write, 96 DPI.
#   users  the stories of UsersE2E.cpp, where users live: the desk installed in
#          C:\users\José\Quarvel and in C:\Программы\Quarvel (beyond the ANSI
#          code page), a user who may not write C:\ (as root, the run gives up
#          the right to override file permissions), 192 DPI on a 2560 x 1600
#          screen; and those of DpiE2E.cpp, which need that screen for the
#          desk at 192 DPI and start it at 96 DPI as well.
#   windows10  the stories of the accessories, Help and System Info on the
#          Windows people run: Wine reports Windows 10, each accessory and the
#          HTML help viewer is a probe at the place Windows 10 keeps it, the
#          Windows 95 places are empty, there is no WinHelp viewer and no key
#          names the system information program; the stories are told so by
#          QUARVEL_E2E_WINDOWS=10. The install, drives and probe are plain's.
# The screenshots the tests take land in build/e2e/ (build/e2e-users/,
# build/e2e-windows10/) as PNG files (desk.png, ...); the exit status is the
# test program's, and a run in which no test ran fails.
set -euo pipefail

usage() { echo "usage: $0 [--config plain|users|windows10] BUILD_DIR [GTEST_ARGS...]" >&2; exit 2; }
CONFIG=plain
if [ "${1:-}" = --config ]; then
    [ $# -ge 2 ] || usage
    CONFIG=$2
    shift 2
fi
case $CONFIG in plain | users | windows10) ;; *) usage ;; esac
[ $# -ge 1 ] || usage
# shellcheck source=../../scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"
BUILD=$(cd "$1" && pwd)
shift
TEMPLATE=$QUARVEL_ROOT/build/e2e-template
OUT=$QUARVEL_ROOT/build/e2e
[ "$CONFIG" = plain ] || OUT=$OUT-$CONFIG
started=$SECONDS
step() { say "e2e ($CONFIG): $*"; }
# The stories of the users configuration, which the plain one leaves out.
USERS_STORIES='WhereUsersLive.*:AtEveryScaling.*'
# The stories of the windows10 configuration; the others run them too, on
# the Windows 95 layout. The rig's own story runs everywhere.
RIG_STORY='Windows10Rig.*'
WINDOWS10_STORIES="Accessories.*:SystemInfo.*:Help.*:$RIG_STORY"

for f in quarvel.exe tests/e2e/e2e_tests.exe tests/e2e/probe.exe tests/e2e/formhost.exe; do
    [ -f "$BUILD/$f" ] || { say "e2e: $BUILD/$f is missing; build the Windows tree first"; exit 2; }
done
ensure_packages "${WINE_PACKAGES[@]}" imagemagick

# Every Wine process of the users configuration, the server first, runs as a
# user without the right to write C:\. A root run gives up the capabilities
# that let root past file permissions (setpriv, of util-linux); any other
# user has none to give up.
AS_USER=()
if [ "$CONFIG" = users ] && [ "$(id -u)" -eq 0 ]; then
    ensure_packages util-linux
    AS_USER=(setpriv '--bounding-set=-dac_override,-dac_read_search' --)
    "${AS_USER[@]}" true ||
        { say "e2e: setpriv cannot give up root's file rights here (no CAP_SETPCAP?)"; exit 1; }
fi

start_scratch_run "e2e-$CONFIG"

# The template is remade when this script's recipe for it changes.
TEMPLATE_RECIPE=4
if [ "$(cat "$TEMPLATE/.e2e-recipe" 2>/dev/null)" != "$TEMPLATE_RECIPE" ]; then
    step "making the template prefix"
    rm -rf "$TEMPLATE.new"
    make_prefix "$TEMPLATE.new"
    # There is no window manager on the test display: Wine draws the title
    # bars itself, so the screenshots show them. Nor are the windows left to
    # one: Wine would wait 2 s for it at every hiding of a window, among them
    # its own tray when the last icon goes.
    WINEPREFIX=$TEMPLATE.new wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f \
        </dev/null >/dev/null 2>&1
    WINEPREFIX=$TEMPLATE.new wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f \
        </dev/null >/dev/null 2>&1
    WINEPREFIX=$TEMPLATE.new wineserver -w
    echo "$TEMPLATE_RECIPE" >"$TEMPLATE.new/.e2e-recipe"
    rm -rf "$TEMPLATE"
    mv "$TEMPLATE.new" "$TEMPLATE"
fi
step "copying a fresh prefix"
cp -a "$TEMPLATE" "$PREFIX"
# The profile folders still point at the home the template was made with.
find "$PREFIX/drive_c/users" -mindepth 2 -maxdepth 2 -type l -lname '/*' -exec ln -sfn "$HOME" {} \;
export WINEPREFIX=$PREFIX

step "starting Xvfb"
if [ "$CONFIG" = users ]; then start_virtual_display 2560x1600; else start_virtual_display; fi
step "display $DISPLAY"

"${AS_USER[@]}" wineserver -p
if [ "$CONFIG" = users ]; then
    # Wine 8 takes the DPI from here (the machine's Software\Fonts key comes
    # second, its own Software\Wine\Fonts not at all), at each process's start.
    "${AS_USER[@]}" wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f \
        </dev/null >/dev/null 2>&1
fi

# Wine opens a web page in the first of its "Browsers" that runs: here a
# script that logs each address it is given, one a line. Set once the server
# is up, the value lives in the server the tests talk to; nothing has to wait
# for it to reach the disk.
BROWSER_LOG=$WORK/browser.log
printf '#!/bin/sh\nfor address in "$@"; do printf "%%s\\n" "$address" >>"%s"; done\n' "$BROWSER_LOG" \
    >"$WORK/browser.sh"
chmod +x "$WORK/browser.sh"
"${AS_USER[@]}" wine reg add 'HKCU\Software\Wine\WineBrowser' /v Browsers /d "$WORK/browser.sh" /f \
    </dev/null >/dev/null 2>&1

if [ "$CONFIG" = users ]; then
    # The "é" is 0xE9 in the ANSI code page (1252) and 0x82 in the OEM one
    # (437), which the command interpreter reads a batch file in; the
    # Cyrillic letters are in neither, and Wine gives the folder a short name
    # of its own ("____~20A").
    INSTALL='C:\users\José\Quarvel'
    BEYOND_ANSI='C:\Программы\Quarvel'
    step "laying out the install directories $INSTALL and $BEYOND_ANSI"
    install_desk "$BUILD/quarvel.exe" "$PREFIX/drive_c/users/José/Quarvel"
    install_desk "$BUILD/quarvel.exe" "$PREFIX/drive_c/Программы/Quarvel"
    export QUARVEL_E2E_INSTALL_BEYOND_ANSI=$BEYOND_ANSI
else
    INSTALL='C:\Program Files\Quarvel'
    step "laying out the install directory"
    install_desk "$BUILD/quarvel.exe" "$PREFIX/drive_c/Program Files/Quarvel"
    cp "$BUILD/tests/e2e/formhost.exe" "$PREFIX/drive_c/Program Files/Quarvel/formhost.exe"
fi
mkdir -p "$PREFIX/drive_c/Tools/Probe Dir" "$PREFIX/drive_c/e2e"
cp "$BUILD/tests/e2e/probe.exe" "$PREFIX/drive_c/Tools/Probe Dir/probe.exe"
# The program that the killed-write story kills while it rewrites a slot table.
[ -f "$BUILD/tests/e2e/tablewriter.exe" ] ||
    { say "e2e: $BUILD/tests/e2e/tablewriter.exe is missing; build the Windows tree first"; exit 2; }
cp "$BUILD/tests/e2e/tablewriter.exe" "$PREFIX/drive_c/Tools/tablewriter.exe"
# The accessories at their fixed paths on the desk's drive, as the probe:
# Word Pad, MS Paint and the Calculator; Note Pad's is Wine's own. Scandisk
# has only its successor in the system folder, chkdsk, which Wine lacks;
# the defragmenter is nowhere. The windows10 configuration lays out its own.
if [ "$CONFIG" != windows10 ]; then
    mkdir -p "$PREFIX/drive_c/Program Files/Accessories"
    for accessory in 'Program Files/Accessories/WORDPAD.EXE' 'Program Files/Accessories/MSPAINT.EXE' \
        'windows/CALC.EXE' 'windows/system32/chkdsk.exe'; do
        cp "$BUILD/tests/e2e/probe.exe" "$PREFIX/drive_c/$accessory"
    done
fi

# The system's HTML help viewer is the probe: Wine's own needs a browser
# engine these machines cannot install. Help on a Windows without WinHelp
# starts it by its full path.
for f in quarvel.chm quarvel.hlp; do
    [ -f "$BUILD/$f" ] || { say "e2e: $BUILD/$f is missing; build the Windows tree first"; exit 2; }
done
cp "$BUILD/tests/e2e/probe.exe" "$PREFIX/drive_c/windows/hh.exe"

step "mapping the test drives D: and F:"
# The search lists every drive from C to M: the prefix gets exactly the
# drives the tests know, whatever letters Wine gave it.
for letter in d e f g h i j k l m; do
    link=$PREFIX/dosdevices/$letter:
    if [ -e "$link" ] || [ -L "$link" ]; then
        step "unmapping $letter: ($(readlink "$link" || true))"
        rm -f "$link"
    fi
done
mkdir -p "$WORK/drive_d" "$WORK/drive_f"
ln -s "$WORK/drive_d" "$PREFIX/dosdevices/d:"
ln -s "$WORK/drive_f" "$PREFIX/dosdevices/f:"
# Programs the shipped library knows, by the tails of its records: one below
# a folder whose name is beyond ASCII, as the search must store it in the
# ANSI code page; and decoys that end in a known tail's letters without
# ending in the tail itself.
found=('D:\Jeux é\Mozilla Firefox\firefox.exe' 'D:\7-Zip\7zFM.exe'
    'F:\Apps\VideoLAN\VLC\vlc.exe' 'F:\PuTTY\putty.exe')
decoys=('D:\XSystem32\notepad.exe' 'D:\VideoLAN\VLC\xvlc.exe')
for path in "${found[@]}" "${decoys[@]}"; do
    drive=${path:0:1}
    rel=${path:3}
    file=$WORK/drive_${drive,,}/${rel//\\//}
    mkdir -p "$(dirname "$file")"
    cp "$BUILD/tests/e2e/probe.exe" "$file"
done

if [ "$CONFIG" = plain ]; then
    # Twelve thousand folders, which take a listing several seconds: kept off the
    # drives, so that only the story that ends the desk in mid-listing moves them
    # onto C: (the same file system: a rename), and back.
    SLOW_TREE=$WORK/slow-listing
    mkdir -p "$SLOW_TREE"/{000..119}/{00..99}
    export QUARVEL_E2E_SLOW_TREE="Z:${SLOW_TREE//\//\\}"
fi

# Only the windows10 run tells the stories they are on Windows 10.
unset QUARVEL_E2E_WINDOWS
if [ "$CONFIG" = windows10 ]; then
    step "standing in for Windows 10"
    # Each accessory, and the HTML help viewer, at its Windows 10 place in
    # place of Wine's own, is the probe; the Windows 95 places and Wine's
    # WinHelp viewers go.
    windows=$PREFIX/drive_c/windows
    standins=("$windows/notepad.exe" "$PREFIX/drive_c/Program Files/Windows NT/Accessories/wordpad.exe"
        "$windows/hh.exe")
    for name in mspaint calc dfrgui chkdsk msinfo32; do standins+=("$windows/system32/$name.exe"); done
    for file in "${standins[@]}"; do
        mkdir -p "$(dirname "$file")"
        cp "$BUILD/tests/e2e/probe.exe" "$file"
    done
    # Windows, and Wine, take a name in any case.
    find "$PREFIX/drive_c/Program Files" -maxdepth 1 -iname accessories -exec rm -rf {} +
    find "$windows" -maxdepth 1 -type f \( -iname calc.exe -o -iname defrag.exe -o -iname scandskw.exe \
        -o -iname mspaint.exe -o -iname winhlp32.exe -o -iname winhelp.exe \) -delete
    find "$windows/system32" -maxdepth 1 -type f \( -iname winhlp32.exe -o -iname winhelp.exe \) -delete
    # Wine runs its own program for a name it knows in the system folder,
    # whatever the file there holds, unless told to take the file; with no
    # file there at all it runs nothing. The system information keys go,
    # the key Wine makes for them included.
    cat >"$WORK/windows10.reg" <<'REG'
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Wine]
"Version"="win10"

[HKEY_CURRENT_USER\Software\Wine\DllOverrides]
"mspaint.exe"="native"
"calc.exe"="native"
"dfrgui.exe"="native"
"chkdsk.exe"="native"
"msinfo32.exe"="native"

[-HKEY_LOCAL_MACHINE\Software\Microsoft\Shared Tools\MSInfo]

[HKEY_LOCAL_MACHINE\Software\Microsoft\Shared Tools Location]
"MSINFO"=-
REG
    wine reg import "Z:${WORK//\//\\}\windows10.reg" </dev/null >/dev/null 2>&1 ||
        { say "e2e: the Windows 10 registry did not import"; exit 1; }
    version=$(wine cmd /c ver </dev/null 2>/dev/null | tr -d '\r')
    grep -q 'Windows 10\.' <<<"$version" ||
        { say "e2e: Wine reports ${version:-nothing} instead of Windows 10"; exit 1; }
    step "Wine reports ${version//$'\n'/}"
    export QUARVEL_E2E_WINDOWS=10
fi

export QUARVEL_E2E_INSTALL=$INSTALL
export QUARVEL_E2E_PROBE='C:\Tools\Probe Dir\probe.exe'
export QUARVEL_E2E_OUT='C:\e2e'
export QUARVEL_E2E_TABLE_WRITER='C:\Tools\tablewriter.exe'
# Z: is the host's root.
export QUARVEL_E2E_BROWSER_LOG="Z:${BROWSER_LOG//\//\\}"
# The search's drives, C to M, and what it must and must not find on the
# test drives; paths separated by ";".
export QUARVEL_E2E_DRIVES=CDF
QUARVEL_E2E_FOUND=$(IFS=';'; echo "${found[*]}")
QUARVEL_E2E_DECOYS=$(IFS=';'; echo "${decoys[*]}")
export QUARVEL_E2E_FOUND QUARVEL_E2E_DECOYS

if [ "$CONFIG" = users ]; then
    # Everything is laid out: from here on the user may not write C:\ itself.
    chmod 555 "$PREFIX/drive_c"
    FILTER=$USERS_STORIES:$RIG_STORY
elif [ "$CONFIG" = windows10 ]; then
    FILTER=$WINDOWS10_STORIES
else
    FILTER=-$USERS_STORIES
fi

step "running the tests"
mkdir -p "$OUT"
rm -f "$OUT"/*.png
# A filter among GTEST_ARGS comes later and wins.
TEST_ARGS=(--gtest_color=no "--gtest_filter=$FILTER" "$@")
# A selection of no story is no pass, though GoogleTest calls it one. The
# listing names a suite on a line of its own and each of its tests indented.
selected=$(cd "$PREFIX/drive_c" && timeout -k 10 60 "${AS_USER[@]}" wine "$BUILD/tests/e2e/e2e_tests.exe" \
    "${TEST_ARGS[@]}" --gtest_list_tests </dev/null | grep -c '^  ') || true
if [ "${selected:-0}" -eq 0 ]; then
    step "the filter selects no test: ${TEST_ARGS[*]}"
    exit 1
fi
step "$selected tests selected"
status=0
(cd "$PREFIX/drive_c" && timeout -k 10 1500 "${AS_USER[@]}" wine "$BUILD/tests/e2e/e2e_tests.exe" "${TEST_ARGS[@]}" \
    </dev/null) || status=$?

shots=0
for bmp in "$PREFIX"/drive_c/e2e/*.bmp; do
    [ -f "$bmp" ] || continue
    png=$OUT/$(basename "$bmp" .bmp).png
    convert "$bmp" "$png"
    step "screenshot in $png"
    shots=$((shots + 1))
done
[ $shots -gt 0 ] || step "no screenshot was taken"
step "done in $((SECONDS - started)) s, status $status"
exit "$status"
