#!/bin/bash
# Packages a cross-built tree and checks the winget and Scoop manifests that
# come with it against the schemas kept beside this script:
#   tests/packaging/run.sh BUILD_DIR   (BUILD_DIR as made for build/win32)
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
# shellcheck source=../../scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"
BUILD=$(cd "$1" && pwd)
ensure_packages "${MANIFEST_PACKAGES[@]}"

out=$(mktemp -d /tmp/quarvel-manifests.XXXXXX)
trap 'rm -rf "$out"' EXIT
"$QUARVEL_ROOT/scripts/package" "$BUILD" "$out" >/dev/null
# Debian's interpreter, which the packages above are for.
/usr/bin/python3 "$QUARVEL_ROOT/tests/packaging/validate.py" "$out"
