# Shared by the run and test commands: finding the tree, installing what is
# missing, and making Wine prefixes that need nothing from the network.

QUARVEL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

say() { printf 'quarvel: %s\n' "$*" >&2; }

# Installs the Debian packages that are missing; without root it prints the
# exact command instead and stops.
ensure_packages() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local needs_i386=0
    for p in "${missing[@]}"; do case $p in *:i386) needs_i386=1 ;; esac; done
    if [ "$(id -u)" -ne 0 ]; then
        say "missing packages: ${missing[*]}"
        [ $needs_i386 -eq 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386 &&
            say "run: sudo dpkg --add-architecture i386"
        say "run: sudo apt-get update && sudo apt-get install -y ${missing[*]}"
        exit 1
    fi
    say "installing ${missing[*]}"
    if [ $needs_i386 -eq 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
        dpkg --add-architecture i386
    fi
    apt-get update -q >/dev/null
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" >/dev/null
}

BUILD_PACKAGES=(cmake make g++-mingw-w64-i686-posix binutils-mingw-w64-i686 halibut)
WINE_PACKAGES=(wine wine32:i386 xvfb xauth)
# The 64-bit program's compiler, and the Wine that runs it beside the 32-bit one.
BUILD64_PACKAGES=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64)
WINE64_PACKAGES=(wine64)
# `wine` starts Wine's own programs (reg, taskkill, cmd) in their 32-bit
# build, even in a 64-bit prefix, where they see the 32-bit program's view
# of the registry and cannot reach a 64-bit program; this loader starts the
# 64-bit build.
WINE64_LOADER=/usr/lib/wine/wine64
# What reads the package managers' manifests back against their schemas.
MANIFEST_PACKAGES=(python3 python3-jsonschema python3-yaml)
# What serves run-desk's virtual display to a VNC viewer (--vnc).
VNC_PACKAGES=(x11vnc)

# Cross-builds quarvel.exe (and, with "all", the Windows test programs) for
# the processor named, into the build folder given.
build_windows_for() {
    local processor=$1 build=$2 target=${3:-quarvel}
    cmake -S "$QUARVEL_ROOT" -B "$build" \
        -DCMAKE_TOOLCHAIN_FILE="$QUARVEL_ROOT/cmake/mingw-$processor.cmake" >/dev/null
    if [ "$target" = all ]; then
        cmake --build "$build" -j"$(nproc)"
    else
        cmake --build "$build" -j"$(nproc)" --target "$target"
    fi
}

# The 32-bit program, in build/win32.
build_windows() {
    build_windows_for i686 "$QUARVEL_ROOT/build/win32" "$@"
}

# The 64-bit program from the same code, in build/win64.
build_windows64() {
    build_windows_for x86_64 "$QUARVEL_ROOT/build/win64" "$@"
}

# A prefix of our own that never tries to fetch Mono or Gecko.
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win32

make_prefix() {
    local prefix=$1
    [ -f "$prefix/system.reg" ] && return 0
    say "making a Wine prefix in $prefix (once)"
    mkdir -p "$prefix"
    WINEPREFIX=$prefix wineboot -i >/dev/null 2>&1
    # Windows knows .exe files as applications whose icon is in the file;
    # Wine's default registry lacks the association, and its shell then gives
    # every program in a slot the same document icon.
    WINEPREFIX=$prefix wine reg add 'HKCR\.exe' /ve /d exefile /f </dev/null >/dev/null 2>&1
    WINEPREFIX=$prefix wineserver -w
    # Debian's Wine does not find its own fonts otherwise.
    local f
    for f in /usr/share/wine/fonts/*; do
        ln -sf "$f" "$prefix/drive_c/windows/Fonts/$(basename "$f")"
    done
}

# Whether this machine can play sound: a card ALSA lists, or a sound server
# Wine's PulseAudio driver can reach (PipeWire and WSLg offer one too).
host_has_sound() {
    grep -qs '^ *[0-9]' /proc/asound/cards && return 0
    [ -n "${PULSE_SERVER:-}" ] || [ -S "${XDG_RUNTIME_DIR:-/run/user/$(id -u)}/pulse/native" ]
}

# Without a sound card Wine's ALSA driver prints a page of errors every time
# a program starts. An empty driver list gives the prefix no audio at all, so
# it is set only while the machine has no sound and taken back on the first
# run that finds some; a driver the user named there is left alone. Call it
# with DISPLAY already set: the Wine session it starts keeps the display it
# was started with. Given a NOTICE_FILE, it says that sound is off or back
# only when that changed since the last time it said so, and keeps what it
# said there; without one, it says sound is off at every call.
match_sound_to_host() {
    local prefix=$1 notice_file=${2:-} key='HKCU\Software\Wine\Drivers' value ours=0 now
    value=$(WINEPREFIX=$prefix wine reg query "$key" /v Audio </dev/null 2>/dev/null) || value=
    grep -qE '^\s+Audio\s+REG_SZ\s+\S' <<<"$value" && return 0
    grep -qE '^\s+Audio\s+REG_SZ\s*$' <<<"$value" && ours=1
    if host_has_sound; then
        [ $ours -eq 0 ] || WINEPREFIX=$prefix wine reg delete "$key" /v Audio /f </dev/null >/dev/null 2>&1
        now=on
    else
        [ $ours -eq 1 ] || WINEPREFIX=$prefix wine reg add "$key" /v Audio /d '' /f </dev/null >/dev/null 2>&1
        now=off
    fi
    if [ -z "$notice_file" ]; then
        [ $now = on ] || say "no sound card: sound is off (it comes back by itself once the machine has one)"
        return 0
    fi
    # A machine that always had sound is never told about it.
    [ "$(cat "$notice_file" 2>/dev/null || echo on)" != $now ] || return 0
    if [ $now = off ]; then
        say "no sound card: sound is off (it comes back by itself once the machine has one)"
    else
        say "a sound card again: sound is on"
    fi
    echo $now >"$notice_file"
}

# Lays out an install directory the way the installer does: the program and
# its resources always (an update), the data files and the library only where
# they are missing, so a reinstall never costs the user a setting, a slot or
# a program they added to the library.
install_desk() {
    local exe=$1 dest=$2
    mkdir -p "$dest"
    cp "$exe" "$dest/quarvel.exe"
    cp "$QUARVEL_ROOT"/resources/icone.ico "$QUARVEL_ROOT"/resources/icone2.ico "$dest/"
    cp "$QUARVEL_ROOT"/resources/*.wav "$dest/" 2>/dev/null || true
    # The help files are made beside the program by the same build: the one
    # for WinHelp and the same help as HTML help, for Windows Vista and later.
    local help
    for help in quarvel.hlp quarvel.chm; do
        if [ -f "$(dirname "$exe")/$help" ]; then cp "$(dirname "$exe")/$help" "$dest/"; fi
    done
    # The library is the user's too: "Add Software" extends it.
    [ -f "$dest/softrcgn.txt" ] || cp "$QUARVEL_ROOT/resources/softrcgn.txt" "$dest/"
    [ -f "$dest/ecore.dat" ] || printf ' 0 \r\nhttp://\r\nhttp://\r\n 1 \r\n 0 \r\n 1 \r\n 1 \r\n' >"$dest/ecore.dat"
    [ -f "$dest/settings.dat" ] || printf ' 1 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n' >"$dest/settings.dat"
}

# The program as users get it, as the installer and the ZIP ship it: without
# the debug sections the build keeps, which Wine maps into memory with the
# rest (about 10 MB of the desk's private memory).
strip_program() {
    local strip=i686-w64-mingw32-strip
    # The 64-bit program's headers say so; the 32-bit strip cannot read it.
    if x86_64-w64-mingw32-objdump -f "$1" 2>/dev/null | grep -q 'file format pei-x86-64'; then
        strip=x86_64-w64-mingw32-strip
    fi
    "$strip" --strip-all -o "$2" "$1"
}

# A scratch run under Wine: $WORK, a folder of its own under /tmp, holding
# $PREFIX (not made here) and a home of a few files with a sound device that
# plays into nothing; one locale, so that Wine picks the same code pages;
# no display but the one start_virtual_display starts. All of it, the
# prefix's wineserver and the display included, ends with the script.
start_scratch_run() {
    WORK=$(mktemp -d "/tmp/quarvel-$1.XXXXXX")
    PREFIX=$WORK/prefix
    XVFB_PID=
    trap end_scratch_run EXIT
    trap 'exit 130' INT TERM
    # Wine links the profile folders to this home.
    export HOME=$WORK/home
    mkdir -p "$HOME"
    printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$HOME/.asoundrc"
    export LC_ALL=C.UTF-8 LANG=C.UTF-8
    unset DISPLAY WAYLAND_DISPLAY
}

# shellcheck disable=SC2317  # run by the trap
end_scratch_run() {
    local status=$?
    set +e
    if [ -d "$PREFIX" ]; then WINEPREFIX=$PREFIX wineserver -k >/dev/null 2>&1; fi
    if [ -n "$XVFB_PID" ]; then
        kill "$XVFB_PID" 2>/dev/null
        wait "$XVFB_PID" 2>/dev/null
    fi
    # A run may have taken the write right to folders of its own away, to
    # act as a user without it.
    find "$WORK" -type d ! -perm -u=w -exec chmod u+w {} + 2>/dev/null
    rm -rf "$WORK"
    exit "$status"
}

# Starts Xvfb on the first free display (it names it once it is ready) at
# the size given, 1280x1024 unless told, and exports DISPLAY.
start_virtual_display() {
    Xvfb -displayfd 3 -screen 0 "${1:-1280x1024}x24" -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 100); do
        [ -s "$WORK/display" ] && break
        kill -0 "$XVFB_PID" 2>/dev/null || break
        sleep 0.1
    done
    [ -s "$WORK/display" ] || { say "Xvfb did not start"; cat "$WORK/xvfb.log" >&2; return 1; }
    DISPLAY=:$(head -n1 "$WORK/display")
    export DISPLAY
}
