#!/bin/bash
# Runs the end-to-end suite under Wine against a cross-built tree:
#   tests/e2e/run.sh [--config plain|users|windows10] BUILD_DIR [GTEST_ARGS...]
#   tests/e2e/run.sh --config win64 [--build32 BUILD32_DIR] BUILD64_DIR [GTEST_ARGS...]
# (BUILD_DIR as made for build/win32, BUILD64_DIR for build/win64; the 32-bit
# build of win64 is BUILD64_DIR's sibling win32 unless named). Everything it
# needs is its own: a small HOME, a fresh prefix copied from a cached template,
# an X display and a wineserver, all ended when it ends. No terminal or display
# is needed.
#
# Four configurations:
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
#   win64  64-bit Windows, in a 64-bit prefix: plain's stories against the
#          64-bit program, driven by the 64-bit test program (a window's
#          structures in another process are laid out for its processor),
#          in C:\Program Files\Quarvel; then, in the same prefix, the
#          stories of suite OnWindows64 against the 32-bit program in
#          C:\Program Files (x86)\Quarvel, driven by the 32-bit test program.
#          A filter among GTEST_ARGS is narrowed to each pass's stories.
# The screenshots the tests take land in build/e2e/ (build/e2e-users/,
# build/e2e-windows10/, build/e2e-win64/) as PNG files (desk.png, ...); the
# exit status is the test programs', and a run in which no test ran fails.
set -euo pipefail

usage() {
    echo "usage: $0 [--config plain|users|windows10] BUILD_DIR [GTEST_ARGS...]" >&2
    echo "       $0 --config win64 [--build32 BUILD32_DIR] BUILD64_DIR [GTEST_ARGS...]" >&2
    exit 2
}
CONFIG=plain
if [ "${1:-}" = --config ]; then
    [ $# -ge 2 ] || usage
    CONFIG=$2
    shift 2
fi
case $CONFIG in plain | users | windows10 | win64) ;; *) usage ;; esac
BUILD32=
if [ "$CONFIG" = win64 ] && [ "${1:-}" = --build32 ]; then
    [ $# -ge 2 ] || usage
    BUILD32=$2
    shift 2
fi
[ $# -ge 1 ] || usage
# shellcheck source=../../scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"
BUILD=$(cd "$1" && pwd)
shift
TEMPLATE=$QUARVEL_ROOT/build/e2e-template
if [ "$CONFIG" = win64 ]; then
    # A prefix's processor is fixed when it is made, and Wine refuses a
    # WINEARCH that differs from it: the 64-bit prefix has a template of its own.
    export WINEARCH=win64
    TEMPLATE=$TEMPLATE-win64
    BUILD32=$(cd "${BUILD32:-$BUILD/../win32}" && pwd) ||
        { say "e2e: the 32-bit build ${BUILD32:-$BUILD/../win32} is missing; build the Windows tree first"; exit 2; }
fi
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
# The stories of the 32-bit program on 64-bit Windows: the win64
# configuration's second pass, and no other configuration's.
WOW64_STORIES='OnWindows64.*'

builds=("$BUILD")
[ -z "$BUILD32" ] || builds+=("$BUILD32")
for build in "${builds[@]}"; do
    for f in quarvel.exe tests/e2e/e2e_tests.exe tests/e2e/probe.exe tests/e2e/formhost.exe; do
        [ -f "$build/$f" ] || { say "e2e: $build/$f is missing; build the Windows tree first"; exit 2; }
    done
done
# The processor a program is built for, from its PE header: 8664 or 014c.
pe_machine() {
    local header
    header=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
    od -An -tx2 -j$((header + 4)) -N2 "$1" | tr -d ' '
}
if [ "$CONFIG" = win64 ]; then
    # A test program reads the desk's structures from its memory, laid out
    # for its processor: each build's own drives its own desk.
    for f in "$BUILD/quarvel.exe" "$BUILD/tests/e2e/e2e_tests.exe"; do
        [ "$(pe_machine "$f")" = 8664 ] || { say "e2e: $f is no 64-bit program"; exit 2; }
    done
    for f in "$BUILD32/quarvel.exe" "$BUILD32/tests/e2e/e2e_tests.exe"; do
        [ "$(pe_machine "$f")" = 014c ] || { say "e2e: $f is no 32-bit program"; exit 2; }
    done
fi
ensure_packages "${WINE_PACKAGES[@]}" imagemagick
[ "$CONFIG" != win64 ] || ensure_packages "${WINE64_PACKAGES[@]}"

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
if [ "$CONFIG" = win64 ]; then
    # Where a 32-bit program is installed on 64-bit Windows, beside the 64-bit one.
    INSTALL32='C:\Program Files (x86)\Quarvel'
    step "laying out the 32-bit program's install directory $INSTALL32"
    install_desk "$BUILD32/quarvel.exe" "$PREFIX/drive_c/Program Files (x86)/Quarvel"
    cp "$BUILD32/tests/e2e/formhost.exe" "$PREFIX/drive_c/Program Files (x86)/Quarvel/formhost.exe"
    export QUARVEL_E2E_INSTALL64=$INSTALL QUARVEL_E2E_INSTALL32=$INSTALL32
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

if [ "$CONFIG" = plain ] || [ "$CONFIG" = win64 ]; then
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
    FILTER=-$USERS_STORIES:$WOW64_STORIES
fi

# The stories a test program selects with the arguments given, one
# Suite.Test a line: the listing names a suite on a line of its own and each
# of its tests indented.
selection() {
    local driver=$1
    shift
    (cd "$PREFIX/drive_c" && timeout -k 10 60 "${AS_USER[@]}" wine "$driver" --gtest_color=no "$@" \
        --gtest_list_tests </dev/null) | tr -d '\r' | awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }' || true
}

status=0
ran=0
# One test program's run with the arguments given. A pass that selects no
# story runs nothing; the run fails when none of its passes ran a story.
run_pass() {
    local name=$1 driver=$2 selected
    shift 2
    selected=$(selection "$driver" "$@" | grep -c .) || true
    if [ "${selected:-0}" -eq 0 ]; then
        step "$name: the filter selects no test: $*"
        return 0
    fi
    step "$name: $selected tests selected"
    ran=$((ran + selected))
    (cd "$PREFIX/drive_c" && timeout -k 10 1500 "${AS_USER[@]}" wine "$driver" --gtest_color=no "$@" \
        </dev/null) || status=$?
}

step "running the tests"
mkdir -p "$OUT"
rm -f "$OUT"/*.png
if [ "$CONFIG" != win64 ]; then
    # A filter among GTEST_ARGS comes later and wins.
    run_pass "$CONFIG" "$BUILD/tests/e2e/e2e_tests.exe" "--gtest_filter=$FILTER" "$@"
else
    user_filter=
    rest=()
    for arg in "$@"; do
        case $arg in
            --gtest_filter=*) user_filter=${arg#--gtest_filter=} ;;
            *) rest+=("$arg") ;;
        esac
    done
    # The 64-bit program: plain's stories, or those of the filter given
    # but the 32-bit program's (GoogleTest's filter is its patterns, a "-",
    # and the patterns it leaves out).
    filter64=$FILTER
    if [ -n "$user_filter" ]; then
        case $user_filter in
            *-*) filter64=$user_filter:$WOW64_STORIES ;;
            *) filter64=$user_filter-$WOW64_STORIES ;;
        esac
    fi
    run_pass "64-bit program" "$BUILD/tests/e2e/e2e_tests.exe" "--gtest_filter=$filter64" ${rest[@]+"${rest[@]}"}
    # The 32-bit program in the same prefix: its own stories, or those of
    # them that the filter given selects, named one by one.
    driver32=$BUILD32/tests/e2e/e2e_tests.exe
    filter32=$WOW64_STORIES
    if [ -n "$user_filter" ]; then
        filter32=$(comm -12 <(selection "$driver32" "--gtest_filter=$WOW64_STORIES" | sort) \
            <(selection "$driver32" "--gtest_filter=$user_filter" | sort) | paste -sd:)
    fi
    if [ -n "$filter32" ]; then
        QUARVEL_E2E_INSTALL=$INSTALL32 run_pass "32-bit program" "$driver32" "--gtest_filter=$filter32" \
            ${rest[@]+"${rest[@]}"}
    else
        step "32-bit program: the filter selects none of its stories"
    fi
fi
if [ $ran -eq 0 ]; then
    step "no test ran"
    exit 1
fi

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
