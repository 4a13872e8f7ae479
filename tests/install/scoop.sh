#!/bin/bash
# The ZIP installed as Scoop installs it, under Wine, against a cross-built tree:
#   tests/install/scoop.sh BUILD_DIR VERSION   (BUILD_DIR as made for build/win32)
# It packages BUILD_DIR with scripts/package and lays the ZIP out as Scoop
# does from the quarvel.json made with it: the files in
# apps\quarvel\<version>, apps\quarvel\current linked to that folder, and
# every file the manifest persists hard-linked in from persist\quarvel
# (folders linked). The desk started from current takes a drop onto a slot,
# which must reach persist\quarvel. Then an update to a second version
# folder, linked up the same way: the slot is still there and no first-run
# search opens. The exit status is 0 when every check held.
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: $0 BUILD_DIR VERSION" >&2; exit 2; }
# shellcheck source=../../scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"
BUILD=$(cd "$1" && pwd)
VERSION=$2
CHECK=$BUILD/tests/install/scoopcheck.exe
started=$SECONDS
step() { say "scoop: $*"; }

[ -f "$CHECK" ] || { step "$CHECK is missing; build the Windows tree first"; exit 2; }
ensure_packages "${WINE_PACKAGES[@]}" nsis python3

start_scratch_run scoop
trap 'step "stopped: line $LINENO failed"' ERR

step "packaging $BUILD"
"$QUARVEL_ROOT/scripts/package" "$BUILD" "$WORK/packages" >/dev/null 2>&1
MANIFEST=$WORK/packages/quarvel.json
# What the manifest asks of Scoop on 32-bit Windows, as this prefix is: the
# ZIP and its folder to take, the files made empty before an install when
# they are not persisted yet, what is persisted.
field() { python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["architecture"]["32bit"].get(sys.argv[2], ""))' "$MANIFEST" "$1"; }
ZIP=$WORK/packages/$(basename "$(field url)")
EXTRACT_DIR=$(field extract_dir)
mapfile -t MADE_EMPTY < <(python3 -c 'import json, re, sys
print("\n".join(re.findall(r"'\''([^'\'']+)'\''", json.load(open(sys.argv[1]))["pre_install"][0])))' "$MANIFEST")
mapfile -t PERSIST < <(python3 -c 'import json, sys; print("\n".join(json.load(open(sys.argv[1]))["persist"]))' "$MANIFEST")

export WINEPREFIX=$PREFIX
step "making a fresh prefix"
make_prefix "$PREFIX"
step "starting Xvfb"
start_virtual_display

WINE_LOG=$WORK/wine.log
win() { (cd "$PREFIX/drive_c" && wine "$@" </dev/null 2>>"$WINE_LOG" | tr -d '\r'); }
ask() { win "$CHECK" "$@" || true; }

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
same_file() { if [ "$1" -ef "$2" ]; then echo same; else echo other; fi; }
nth_line() { sed -n "${2}p" "$1" | tr -d '\r'; }

ROOT='C:\scoop'
ROOT_HOST=$PREFIX/drive_c/scoop
APP_HOST=$ROOT_HOST/apps/quarvel
PERSIST_HOST=$ROOT_HOST/persist/quarvel
CURRENT="$ROOT\\apps\\quarvel\\current"
mkdir -p "$APP_HOST" "$PERSIST_HOST"

# A folder link as Scoop makes it: a junction. Wine before 9 keeps no
# reparse points, and then a link of the host's stands in, which Windows
# programs under Wine see as the folder itself.
FOLDER_LINKS=
link_folder() {
    local link=$1 target=$2 said
    said=$(ask junction "$link" "$target")
    if [ "$said" = "linked junction" ]; then
        FOLDER_LINKS=junction
    else
        ln -sfn "$(win winepath -u "$target")" "$(win winepath -u "$link")"
        FOLDER_LINKS="host symlink ($said)"
    fi
}

# What `scoop install` and `scoop update` do with one version: unpack, run
# the manifest's pre_install, persist, and point current at it.
install_version() {
    local version=$1 dir="$ROOT\\apps\\quarvel\\$1" dir_host=$APP_HOST/$1 item
    mkdir -p "$WORK/unpack-$version" "$dir_host"
    (cd "$WORK/unpack-$version" && cmake -E tar xf "$ZIP")
    cp -a "$WORK/unpack-$version/$EXTRACT_DIR/." "$dir_host/"
    for item in "${MADE_EMPTY[@]}"; do
        [ -e "$PERSIST_HOST/$item" ] || : >"$dir_host/$item"
    done
    for item in "${PERSIST[@]}"; do
        if [ -e "$PERSIST_HOST/$item" ]; then
            [ -e "$dir_host/$item" ] && mv "$dir_host/$item" "$dir_host/$item.original"
        elif [ -e "$dir_host/$item" ]; then
            mv "$dir_host/$item" "$PERSIST_HOST/$item"
        else
            mkdir "$PERSIST_HOST/$item"
        fi
        if [ -d "$PERSIST_HOST/$item" ]; then
            link_folder "$dir\\$item" "$ROOT\\persist\\quarvel\\$item"
        else
            check "$item is linked in from persist" \
                "$(ask hardlink "$dir\\$item" "$ROOT\\persist\\quarvel\\$item")" "linked hard"
        fi
    done
    rm -rf "$APP_HOST/current"
    link_folder "$CURRENT" "$dir"
}

step "--- installed as Scoop installs it"
install_version "$VERSION"
step "folders are linked by $FOLDER_LINKS"
for item in "${PERSIST[@]}"; do
    [ -f "$PERSIST_HOST/$item" ] || continue
    check "$item in the version folder is persist's own" \
        "$(same_file "$APP_HOST/$VERSION/$item" "$PERSIST_HOST/$item")" same
done
check "current holds the version's program" "$(same_file "$APP_HOST/current/quarvel.exe" \
    "$APP_HOST/$VERSION/quarvel.exe")" same

# The user's desk: the first run behind it, one slot filled. Written in
# place, as any editor would, so the links hold.
printf ' 1 \r\nhttp://\r\nhttp://\r\n 1 \r\n 0 \r\n 0 \r\n 0 \r\n' >"$PERSIST_HOST/ecore.dat"
{ printf 'Note Pad\r\n'; for _ in $(seq 81); do printf '\r\n'; done; } >"$PERSIST_HOST/iprog.dat"
{ printf 'C:\\windows\\notepad.exe\r\n'; for _ in $(seq 81); do printf '\r\n'; done; } >"$PERSIST_HOST/ipath.dat"

step "--- the desk started from current takes a drop onto slot 2"
DROPPED='C:\windows\system32\winver.exe'
said=$(ask desk "$CURRENT" 2 "$DROPPED")
check "the desk starts as usual" "$(grep '^start ' <<<"$said")" "start normal"
taken=$(sed -n 's/^dropped 2 //p' <<<"$said")
check "the slot takes the program" \
    "$(if [ -n "$taken" ] && [ "$taken" != Empty ]; then echo taken; else echo "${said//$'\n'/; }"; fi)" taken
check "the desk wrote the slot where it runs" "$(nth_line "$APP_HOST/$VERSION/ipath.dat" 2)" "$DROPPED"
check "the slot reached persist" "$(nth_line "$PERSIST_HOST/ipath.dat" 2)" "$DROPPED"
for item in ipath.dat iprog.dat; do
    check "$item is still persist's after the desk wrote it" \
        "$(same_file "$APP_HOST/$VERSION/$item" "$PERSIST_HOST/$item")" same
done
wineserver -k
step "the desk ended with its prefix"

step "--- updated as Scoop updates it"
NEXT=${VERSION%.*}.$((${VERSION##*.} + 1))
install_version "$NEXT"
check "current is the new version" "$(same_file "$APP_HOST/current/quarvel.exe" "$APP_HOST/$NEXT/quarvel.exe")" same
said=$(ask desk "$CURRENT" 2)
check "no first-run search opens" "$(grep '^start ' <<<"$said")" "start normal"
check "the slot is kept" "$(sed -n 's/^slot 2 //p' <<<"$said")" "$taken"
wineserver -k

if [ $failed -eq 0 ]; then
    step "every check held, in $((SECONDS - started)) s"
else
    step "some checks failed, in $((SECONDS - started)) s; the end of Wine's output:"
    tail -n 20 "$WINE_LOG" >&2
fi
exit "$failed"
