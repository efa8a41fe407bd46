#!/usr/bin/env bash
# Makes the demo game's sounds (games/demo/*.ogg, *.wav) with sox, oggenc and espeak-ng, all
# installed by install-deps.sh. The files are kept in the repository; run this to make them again.
#   theme_a.ogg  a two-bar intro that plays once    theme_b.ogg  the part that loops after it
#   click.wav    the effect of a click               voice.ogg    a spoken line
set -euo pipefail
cd "$(dirname "$0")/../games/demo"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# One bar: a plucked chord under a short melody, 2 seconds at 22.05 kHz.
bar() {  # bar OUT ROOT THIRD FIFTH MELODY...
  local out=$1 root=$2 third=$3 fifth=$4
  shift 4
  sox -q -n -r 22050 -c 1 "$tmp/chord.wav" synth 2 pluck "$root" pluck "$third" pluck "$fifth" \
    remix - gain -6 fade 0 2 0.3
  local notes=()
  for n in "$@"; do
    sox -q -n -r 22050 -c 1 "$tmp/n$n.wav" synth 0.5 pluck "$n" gain -9 fade 0 0.5 0.2
    notes+=("$tmp/n$n.wav")
  done
  sox -q "${notes[@]}" "$tmp/melody.wav"
  sox -q -m "$tmp/chord.wav" "$tmp/melody.wav" "$out"
}

bar "$tmp/i1.wav" C3 E3 G3 E4 G4 C5 G4
bar "$tmp/i2.wav" G2 B2 D3 D4 G4 B4 D5
sox -q "$tmp/i1.wav" "$tmp/i2.wav" -b 16 -e signed -c 2 "$tmp/intro.wav" reverb 20
bar "$tmp/l1.wav" A2 C3 E3 E4 A4 C5 A4
bar "$tmp/l2.wav" F2 A2 C3 C4 F4 A4 C5
bar "$tmp/l3.wav" C3 E3 G3 G4 E4 C4 E4
bar "$tmp/l4.wav" G2 B2 D3 D4 B3 G3 B3
sox -q "$tmp/l1.wav" "$tmp/l2.wav" "$tmp/l3.wav" "$tmp/l4.wav" -b 16 -e signed -c 2 "$tmp/loop.wav" reverb 20
oggenc -Q -q 0 -o theme_a.ogg "$tmp/intro.wav"
oggenc -Q -q 0 -o theme_b.ogg "$tmp/loop.wav"

sox -q -n -r 22050 -b 16 -c 1 click.wav synth 0.06 sine 1400 gain -8 fade 0 0.06 0.05

espeak-ng -v en -s 150 -w "$tmp/voice-raw.wav" "Welcome to Sorbeth. This line is voiced."
sox -q "$tmp/voice-raw.wav" -r 22050 -b 16 -e signed -c 1 "$tmp/voice.wav"
oggenc -Q -q 0 -o voice.ogg "$tmp/voice.wav"
