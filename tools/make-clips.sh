#!/usr/bin/env bash
# Generates the desk's sound clips into resources/ (or the directory given as $1):
# the spoken status and error clips in a female and a male voice, the intro
# jingle and the crash sound. Needs espeak-ng and sox. Safe to run again; every
# clip is rewritten from scratch and the output depends only on this file and
# the installed tool versions.
#
# Edit the wording here. Columns: kind (s = status, er = error), number, text.
CLIP_TABLE='
s   01  Icon added.
s   03  Adding an icon.
s   04  Editing an icon.
s   05  Icon deleted.
s   06  Starting program.
s   07  Starting Note Pad.
s   08  Starting Word Pad.
s   09  Starting MS Paint.
s   10  Starting the Calculator.
s   11  Starting the Disk Defragmenter.
s   12  Starting Scandisk.
s   13  Quarvel is unloading. Goodbye.
er  03  Please supply a web address.
er  04  You must supply a program path.
er  05  You must supply a program name.
er  06  Warning. The application library is full.
er  08  This program no longer exists.
'

# Voice settings for espeak-ng: voice+variant, pitch (0-99), speed (words/min).
FEMALE_VOICE='en-us+f3'
FEMALE_PITCH=60
MALE_VOICE='en-us+m3'
MALE_PITCH=40
SPEED=160

set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=${1:-"$here/../resources"}
mkdir -p "$out"
out=$(cd "$out" && pwd)

for tool in espeak-ng sox; do
    command -v "$tool" >/dev/null || { echo "make-clips: $tool not found (apt-get install espeak-ng sox)" >&2; exit 1; }
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The program plays 22050 Hz mono 16-bit PCM. -R seeds sox's noise and dither
# generators with a fixed value so that reruns give identical files.
FORMAT=(-r 22050 -c 1 -b 16 -e signed-integer)
SOX=(sox -R -V1)

# The female clip of status 01 is "s_01.wav", not "s_f01.wav": the program
# asks for that name, so it stays.
female_name() {
    local kind=$1 nn=$2
    if [[ $kind == s && $nn == 01 ]]; then
        echo "s_01.wav"
    else
        echo "${kind}_f${nn}.wav"
    fi
}

speak() { # voice pitch text target
    espeak-ng -v "$1" -p "$2" -s "$SPEED" -w "$tmp/raw.wav" -- "$3"
    # Cut espeak's leading and trailing silence (keeping a short tail so the
    # last word does not end abruptly), then bring the peak to -3 dBFS.
    "${SOX[@]}" "$tmp/raw.wav" "${FORMAT[@]}" "$4" \
        silence 1 0.01 0.3% reverse silence 1 0.01 0.3% reverse \
        pad 0 0.06 gain -n -3
}

count=0
while read -r kind nn text; do
    [[ -z ${kind:-} ]] && continue
    speak "$FEMALE_VOICE" "$FEMALE_PITCH" "$text" "$out/$(female_name "$kind" "$nn")"
    speak "$MALE_VOICE" "$MALE_PITCH" "$text" "$out/${kind}_m${nn}.wav"
    count=$((count + 2))
done <<<"$CLIP_TABLE"

# intro.wav: four rising notes of a major arpeggio (C5 E5 G5 C6), each a pluck
# doubled by a soft sine, entering 0.18 s apart and ringing into one another.
notes=(C5 E5 G5 C6)
mix=()
for i in "${!notes[@]}"; do
    delay=$(awk -v i="$i" 'BEGIN { printf "%.2f", i * 0.18 }')
    len=$(awk -v i="$i" 'BEGIN { printf "%.2f", 1.5 - i * 0.18 }')
    "${SOX[@]}" -n "${FORMAT[@]}" "$tmp/note$i.wav" \
        synth "$len" pluck "${notes[$i]}" synth "$len" sine mix "${notes[$i]}" \
        fade q 0.01 "$len" 0.9 vol 0.6 pad "$delay" 0 trim 0 1.5
    mix+=("$tmp/note$i.wav")
done
"${SOX[@]}" -m "${mix[@]}" "${FORMAT[@]}" "$out/intro.wav" \
    reverb 30 50 60 fade t 0 1.5 0.3 gain -n -3
count=$((count + 1))

# crash.wav: a burst of noise with an instant attack and a long logarithmic
# decay, darkened by a low-pass, over a falling low thud.
"${SOX[@]}" -n "${FORMAT[@]}" "$tmp/noise.wav" \
    synth 1.3 whitenoise lowpass 4000 highpass 150 fade l 0.003 1.3 1.25
"${SOX[@]}" -n "${FORMAT[@]}" "$tmp/thud.wav" \
    synth 0.45 sine 90:35 fade q 0.002 0.45 0.4 pad 0 0.85
"${SOX[@]}" -m -v 0.8 "$tmp/noise.wav" -v 1.0 "$tmp/thud.wav" "${FORMAT[@]}" "$out/crash.wav" \
    reverb 40 50 50 trim 0 1.3 fade t 0 1.3 0.2 gain -n -3
count=$((count + 1))

echo "make-clips: wrote $count clips to $out"
