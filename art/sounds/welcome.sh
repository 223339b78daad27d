#!/usr/bin/env bash
# The welcome jingle: a bouncy rising tune over a bass line, ending on a bright
# major chord with a cymbal.
source "$(dirname "$0")/lib.sh"
hz() { awk -v n="$1" 'BEGIN { printf "%.3f", 440 * 2 ^ ((n - 69) / 12) }'; }
# lead: start, MIDI note, length
for n in "0.00 67 0.12" "0.12 72 0.12" "0.24 76 0.12" "0.36 79 0.24" "0.60 76 0.12" "0.72 79 0.12" \
         "0.84 84 0.36" "1.20 81 0.12" "1.32 83 0.12" "1.44 84 0.12" "1.56 86 0.12" "1.68 88 0.9"; do
  read -r t m l <<< "$n"
  f=$(hz "$m")
  tone "$t" "dur=$(awk -v l="$l" 'BEGIN { print l + 0.06 }') wave=square pitch='0:$f' vrate=6 vdepth=15 decay=0.35 release=0.04" vol 0.5
  layer "$t" synth "$l" pluck "$f" fade q 0.002 "$l" 0.03
done
# the final chord
for m in 72 76 79; do
  layer 1.68 synth 1.0 pluck "$(hz "$m")" fade q 0.002 1.0 0.4 vol 0.7
done
# bass: start, MIDI note, length
for n in "0.00 48 0.34" "0.36 55 0.22" "0.60 48 0.58" "1.20 43 0.46" "1.68 48 1.0"; do
  read -r t m l <<< "$n"
  tone "$t" "dur=$l wave=tri pitch='0:$(hz "$m")' decay=0.4 release=0.05"
done
# ticks on the beats and a cymbal on the last chord
for t in 0.00 0.36 0.60 0.84 1.20 1.44; do
  layer "$t" synth 0.05 whitenoise highpass 5000 fade q 0.001 0.05 0.045 vol 0.35
done
layer 1.68 synth 1.0 whitenoise highpass 6000 fade q 0.002 1.0 0.95 fade l 0 1.0 0.9 vol 0.35
mix reverb 30 50 60
