#!/bin/bash
# The installer's whole story under Wine, against a cross-built tree:
#   tests/install/run.sh BUILD_DIR VERSION   (BUILD_DIR as made for build/win32)
# It packages BUILD_DIR with scripts/package, then in a fresh 32-bit prefix:
# a silent install, the first start from the Start-menu entry, an update over
# the user's data, a silent uninstall, and the same again in a folder of the
# user's choice, checking what each step leaves behind. Then in a fresh
# 64-bit prefix: the install over a 32-bit one and its data, which must lay
# down the 64-bit program and keep the data, and its uninstall. Everything it starts
# (Xvfb, the wineserver and the programs under it) ends when it ends; it
# needs no terminal and no display. The exit status is 0 when every check held.
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: $0 BUILD_DIR VERSION" >&2; exit 2; }
# shellcheck source=../../scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"
BUILD=$(cd "$1" && pwd)
VERSION=$2
CHECK=$BUILD/tests/install/installcheck.exe
started=$SECONDS
step() { say "install: $*"; }

[ -f "$CHECK" ] || { step "$CHECK is missing; build the Windows tree first"; exit 2; }
ensure_packages "${WINE_PACKAGES[@]}" wine64 nsis libchm-bin

start_scratch_run install
trap 'step "stopped: line $LINENO failed"' ERR

step "packaging $BUILD"
mapfile -t packages < <("$QUARVEL_ROOT/scripts/package" "$BUILD" "$WORK/packages")
INSTALLER=${packages[0]}
ZIP=${packages[1]}
ZIP64=${packages[2]}

# The Start-menu entry would otherwise become a desktop file of the host's.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
export WINEPREFIX=$PREFIX
step "making a fresh prefix"
make_prefix "$PREFIX"

step "starting Xvfb"
start_virtual_display

WINE_LOG=$WORK/wine.log
# Runs a Windows program from C:, quietly; its output without the CRs.
win() { (cd "$PREFIX/drive_c" && wine "$@" </dev/null 2>>"$WINE_LOG" | tr -d '\r'); }
# What installcheck reads back; nothing when the thing is not there.
ask() { win "$CHECK" "$@" || true; }
host_path() { win winepath -u "$1"; }
# Waits until every program of the prefix has ended: an uninstaller runs on
# from a copy of itself after the one started has returned.
settle() { timeout -k 5 120 wineserver -w || step "the prefix did not settle"; }

failed=0
check() {
    local what=$1 actual=$2 expected=$3
    if [ "$actual" = "$expected" ]; then
        step "ok   $what"
    else
        step "FAIL $what"
        printf '  expected: %s\n  actual:   %s\n' "${expected//$'\n'/ | }" "${actual//$'\n'/ | }" >&2
        failed=1
    fi
}
exists() { if [ -e "$1" ]; then echo there; else echo gone; fi; }
same_bytes() { if cmp -s "$1" "$2"; then echo same; else echo differ; fi; }
listing() { (cd "$1" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort); }

RUN_KEY='Software\Microsoft\Windows\CurrentVersion\Run'
UNINSTALL_KEY='Software\Microsoft\Windows\CurrentVersion\Uninstall\Quarvel'
OTHER_COPY='"C:\Other\quarvel.exe"'
LOCAL=$(win cmd /c echo %LOCALAPPDATA%)
LINK="$(win cmd /c echo %APPDATA%)\\Microsoft\\Windows\\Start Menu\\Programs\\Quarvel.lnk"
LINK_HOST=$(host_path "$LINK")
POINTER_HOST=$PREFIX/drive_c/_ap.dat
mkdir -p "$PREFIX/drive_c/setup"
cp "$INSTALLER" "$PREFIX/drive_c/setup/"
SETUP="C:\\setup\\$(basename "$INSTALLER")"

# What an install directory holds, the ZIP's files, byte for byte.
mkdir -p "$WORK/zip"
(cd "$WORK/zip" && cmake -E tar xf "$ZIP")
ZIP_TREE=$(find "$WORK/zip" -mindepth 1 -maxdepth 1 -type d)
expected=(quarvel.exe ecore.dat settings.dat softrcgn.txt icone.ico icone2.ico quarvel.hlp quarvel.chm)
[ -f "$BUILD/quarvel.cnt" ] && expected+=(quarvel.cnt)
for clip in "$QUARVEL_ROOT"/resources/*.wav; do expected+=("$(basename "$clip")"); done
EXPECTED=$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)
with() { printf '%s\n' "$EXPECTED" "$@" | LC_ALL=C sort; }
check "the ZIP holds the program, its data, library, clips, icons and help" "$(listing "$ZIP_TREE")" "$EXPECTED"
mkdir -p "$WORK/zip64"
(cd "$WORK/zip64" && cmake -E tar xf "$ZIP64")
ZIP64_TREE=$(find "$WORK/zip64" -mindepth 1 -maxdepth 1 -type d)
# The machine a Windows program is built for, from its PE header.
machine() {
    local pe
    pe=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
    case $(od -An -tx2 -j$((pe + 4)) -N2 "$1" | tr -d ' ') in
        014c) echo x86 ;; 8664) echo x64 ;; *) echo other ;;
    esac
}
check "the ZIPs' programs are for x86 and x64" "$(machine "$ZIP_TREE/quarvel.exe") $(machine "$ZIP64_TREE/quarvel.exe")" \
    "x86 x64"
check "the x64 ZIP holds the x86 ZIP's files, all but the program byte for byte" \
    "$(diff -rq -x quarvel.exe "$ZIP_TREE" "$ZIP64_TREE" 2>&1)" ""
# The HTML help, which Windows Vista and later show, read back page by page.
check "the ZIP's quarvel.chm holds every topic of the help source" \
    "$(python3 "$QUARVEL_ROOT/tests/install/chm-topics.py" "$QUARVEL_ROOT/resources/quarvel.but" \
        "$ZIP_TREE/quarvel.chm" 2>&1)" ""
mkdir -p "$WORK/expect"
printf ' 0 \r\nhttp://\r\nhttp://\r\n 1 \r\n 0 \r\n 1 \r\n 1 \r\n' >"$WORK/expect/ecore.dat"
printf ' 1 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n' >"$WORK/expect/settings.dat"
check "the installer's version" "$(ask version "$SETUP" | grep -E '^(ProductVersion|FileVersion) ')" \
    "FileVersion $VERSION"$'\n'"ProductVersion $VERSION"
check "the installer runs as the user who starts it" "$(ask manifest "$SETUP" | grep '^execution-level')" \
    "execution-level asInvoker"

step "--- a silent install, per user"
win "$SETUP" /S
INST="$LOCAL\\Programs\\Quarvel"
INST_HOST=$(host_path "$INST")
check "the uninstall entry names the install directory" \
    "$(ask reg HKCU "$UNINSTALL_KEY" InstallLocation)" "value $INST"
check "the uninstall entry shows the version" "$(ask reg HKCU "$UNINSTALL_KEY" DisplayVersion)" "value $VERSION"
check "the uninstall entry starts the uninstaller" "$(ask reg HKCU "$UNINSTALL_KEY" UninstallString)" \
    "value \"$INST\\Uninstall.exe\""
check "nothing is written for the whole machine" "$(ask reg HKLM "$UNINSTALL_KEY")" ""
check "the install directory holds the ZIP's files and the uninstaller" "$(listing "$INST_HOST")" \
    "$(with Uninstall.exe)"
check "the install directory holds the ZIP's bytes" "$(diff -rq -x Uninstall.exe "$ZIP_TREE" "$INST_HOST" 2>&1)" ""
check "32-bit Windows gets the 32-bit program" "$(machine "$INST_HOST/quarvel.exe")" x86
check "ecore.dat has a first run ahead" "$(same_bytes "$WORK/expect/ecore.dat" "$INST_HOST/ecore.dat")" same
check "settings.dat starts on slot 1 in normal mode" \
    "$(same_bytes "$WORK/expect/settings.dat" "$INST_HOST/settings.dat")" same
check "the program's version record" "$(ask version "$INST\\quarvel.exe")" \
    "fixed-file $VERSION.0"$'\n'"fixed-product $VERSION.0"$'\n'"FileVersion $VERSION"$'\n'"ProductVersion $VERSION"$'\n'"ProductName Quarvel"
check "the program's manifest" "$(ask manifest "$INST\\quarvel.exe" | LC_ALL=C sort)" \
    "common-controls 6.0.0.0"$'\n'"dpi-aware true/pm"$'\n'"dpi-awareness PerMonitorV2, PerMonitor"$'\n'"execution-level asInvoker"$'\n'"identity $VERSION.0"
check "the Start-menu entry starts the program in its own folder" "$(ask shortcut "$LINK")" \
    "target $INST\\quarvel.exe"$'\n'"workdir $INST"

step "--- the first start, from the Start-menu entry"
# Started from another drive: only the entry's working directory brings the
# desk's pointer to the install drive.
mkdir -p "$WORK/drive_d"
rm -f "$PREFIX/dosdevices/d:"
ln -s "$WORK/drive_d" "$PREFIX/dosdevices/d:"
(cd "$WORK/drive_d" && wine start "$LINK" </dev/null >>"$WINE_LOG" 2>&1)
check "the first start opens the application search" "$(ask window "Application Search" 60)" \
    "window Application Search"
check "the pointer names the install directory" "$(tr -d '\r' <"$POINTER_HOST" 2>&1)" "$INST\\"
check "no pointer on the drive it was started from" "$(exists "$WORK/drive_d/_ap.dat")" gone
check "the first start asks to start at this user's logon" "$(ask reg HKCU "$RUN_KEY" Quarvel)" \
    "value \"$INST\\quarvel.exe\""
check "and not at every user's" "$(ask reg HKLM "$RUN_KEY" Quarvel)" ""
check "the first start makes the slot tables" "$(listing "$INST_HOST" | grep -E '^ip(rog|ath)\.dat$')" \
    "ipath.dat"$'\n'"iprog.dat"
# Ended from outside, as a crash or a logoff would: the pointer stays behind.
wineserver -k
step "the desk ended with its prefix"

step "--- an update over the user's data"
user=$WORK/user
mkdir -p "$user"
printf ' 1 \r\nhttp://example.org/\r\nhttp://\r\n 0 \r\n 1 \r\n 1 \r\n 0 \r\n' >"$INST_HOST/ecore.dat"
printf ' 12 \r\n 1 \r\n 0 \r\n 0 \r\n 0 \r\n 1 \r\n' >"$INST_HOST/settings.dat"
{ printf 'Probe\r\n'; for _ in $(seq 81); do printf '\r\n'; done; } >"$INST_HOST/iprog.dat"
{ printf 'C:\\Tools\\probe.exe\r\n'; for _ in $(seq 81); do printf '\r\n'; done; } >"$INST_HOST/ipath.dat"
printf '\\Tools\\probe.exe\r\nProbe\r\n' >>"$INST_HOST/softrcgn.txt"
user_files=(ecore.dat settings.dat iprog.dat ipath.dat softrcgn.txt)
for f in "${user_files[@]}"; do cp "$INST_HOST/$f" "$user/$f"; done
printf 'damaged' >"$INST_HOST/quarvel.exe"
rm "$INST_HOST/icone.ico"
win "$SETUP" /S
for f in "${user_files[@]}"; do
    check "the update keeps the user's $f" "$(same_bytes "$user/$f" "$INST_HOST/$f")" same
done
check "the update replaces the program" "$(same_bytes "$ZIP_TREE/quarvel.exe" "$INST_HOST/quarvel.exe")" same
check "the update brings back a missing icon" "$(same_bytes "$ZIP_TREE/icone.ico" "$INST_HOST/icone.ico")" same

step "--- a silent uninstall"
# An older desk put its value machine-wide.
win reg add "HKLM\\$RUN_KEY" /v Quarvel /d "\"$INST\\quarvel.exe\"" /f >/dev/null
win "$INST\\Uninstall.exe" /S
settle
check "the install directory is gone" "$(exists "$INST_HOST")" gone
check "the Start-menu entry is gone" "$(exists "$LINK_HOST")" gone
check "the uninstall entry is gone" "$(ask reg HKCU "$UNINSTALL_KEY")" ""
check "the autostart value is gone" "$(ask reg HKCU "$RUN_KEY" Quarvel)" ""
check "an older machine-wide autostart value is gone" "$(ask reg HKLM "$RUN_KEY" Quarvel)" ""
check "the pointer is gone" "$(exists "$POINTER_HOST")" gone

step "--- the same in a folder of the user's choice"
CHOSEN='C:\Apps\Quarvel Desk'
CHOSEN_HOST=$PREFIX/drive_c/Apps/Quarvel\ Desk
# /D takes the rest of the command line, blanks and all, unquoted.
win cmd /c "$SETUP /S /D=$CHOSEN"
check "the chosen folder holds the install" "$(listing "$CHOSEN_HOST")" "$(with Uninstall.exe)"
win "$SETUP" /S
check "an update goes where the install is" "$(exists "$INST_HOST")" gone
# Another copy's pointer and autostart value, and this one's written by hand:
# unquoted, in other letter case, for this user.
printf 'C:\\Other\\\r\n' >"$POINTER_HOST"
cp "$POINTER_HOST" "$user/_ap.dat"
win reg add "HKLM\\$RUN_KEY" /v Quarvel /d "$OTHER_COPY" /f >/dev/null
win reg add "HKCU\\$RUN_KEY" /v Quarvel /d 'c:\apps\QUARVEL DESK\Quarvel.exe' /f >/dev/null
win "$CHOSEN\\Uninstall.exe" /S
settle
check "the chosen folder is gone" "$(exists "$CHOSEN_HOST")" gone
check "its Start-menu entry is gone" "$(exists "$LINK_HOST")" gone
check "its uninstall entry is gone" "$(ask reg HKCU "$UNINSTALL_KEY")" ""
check "its autostart value is gone" "$(ask reg HKCU "$RUN_KEY" Quarvel)" ""
check "another copy's machine-wide autostart value stays" "$(ask reg HKLM "$RUN_KEY" Quarvel)" \
    "value $OTHER_COPY"
check "another copy's pointer stays" "$(same_bytes "$user/_ap.dat" "$POINTER_HOST")" same

step "--- on 64-bit Windows, over a 32-bit install"
wineserver -k
# The scratch run ends the wineserver of $PREFIX: from here on, this one's.
PREFIX=$WORK/prefix64
export WINEPREFIX=$PREFIX WINEARCH=win64
step "making a fresh 64-bit prefix"
make_prefix "$PREFIX"
check "the prefix is 64-bit Windows" "$(win cmd /c echo %PROCESSOR_ARCHITEW6432%)" AMD64
LOCAL=$(win cmd /c echo %LOCALAPPDATA%)
INST="$LOCAL\\Programs\\Quarvel"
INST_HOST=$(host_path "$INST")
LINK="$(win cmd /c echo %APPDATA%)\\Microsoft\\Windows\\Start Menu\\Programs\\Quarvel.lnk"
mkdir -p "$PREFIX/drive_c/setup"
cp "$INSTALLER" "$PREFIX/drive_c/setup/"
# What the 32-bit build left there, its user's slots, settings and library,
# and the desk's copy of a shortcut.
mkdir -p "$INST_HOST/links"
cp -r "$ZIP_TREE/." "$INST_HOST/"
for f in "${user_files[@]}"; do cp "$user/$f" "$INST_HOST/$f"; done
printf 'a shortcut' >"$INST_HOST/links/probe.lnk"
win "$SETUP" /S
check "64-bit Windows gets the 64-bit program" "$(machine "$INST_HOST/quarvel.exe")" x64
check "the install directory holds the x64 ZIP's bytes" \
    "$(diff -rq -x Uninstall.exe -x links "${user_files[@]/#/-x}" "$ZIP64_TREE" "$INST_HOST" 2>&1)" ""
for f in "${user_files[@]}"; do
    check "the 64-bit program keeps the user's $f" "$(same_bytes "$user/$f" "$INST_HOST/$f")" same
done
check "and the desk's copies of shortcuts" "$(cat "$INST_HOST/links/probe.lnk" 2>&1)" "a shortcut"
check "the Start-menu entry starts the 64-bit program in its own folder" "$(ask shortcut "$LINK")" \
    "target $INST\\quarvel.exe"$'\n'"workdir $INST"
check "the uninstall entry names the install directory" \
    "$(ask reg HKCU "$UNINSTALL_KEY" InstallLocation)" "value $INST"
# Started as the Start-menu entry starts it, and read back as the Scoop
# story reads it: into the tray with no first-run search, its slot there.
said=$(win "$BUILD/tests/install/scoopcheck.exe" desk "$INST" 1 || true)
check "the 64-bit desk starts on the 32-bit one's data" "$(grep '^start ' <<<"$said")" "start normal"
check "with the 32-bit one's slot" "$(grep '^slot ' <<<"$said")" "slot 1 Probe"
wineserver -k

step "--- its silent uninstall"
# A 64-bit desk's machine-wide value lies in the 64-bit view of the
# registry, a 32-bit one's in the 32-bit view.
run_value() { win reg query "HKLM\\$RUN_KEY" /v Quarvel "/reg:$1" 2>/dev/null | sed -n 's/^ *Quarvel *REG_SZ *//p' || true; }
for view in 32 64; do
    win reg add "HKLM\\$RUN_KEY" /v Quarvel /d "\"$INST\\quarvel.exe\"" /f "/reg:$view" >/dev/null
done
check "the machine-wide values are there in both views" "$(run_value 32) $(run_value 64)" \
    "\"$INST\\quarvel.exe\" \"$INST\\quarvel.exe\""
win "$INST\\Uninstall.exe" /S
settle
check "the install directory holds only what the user put there" "$(listing "$INST_HOST" 2>&1)" \
    "links"$'\n'"links/probe.lnk"
check "the uninstall entry is gone" "$(ask reg HKCU "$UNINSTALL_KEY")" ""
check "the 32-bit view's autostart value is gone" "$(run_value 32)" ""
check "the 64-bit view's autostart value is gone" "$(run_value 64)" ""

if [ $failed -eq 0 ]; then
    step "every check held, in $((SECONDS - started)) s"
else
    step "some checks failed, in $((SECONDS - started)) s; the end of Wine's output:"
    tail -n 40 "$WINE_LOG" >&2
fi
exit "$failed"
