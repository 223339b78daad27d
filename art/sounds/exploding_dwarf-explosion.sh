#!/usr/bin/env bash
# The dynamite dwarf's blast: bigger than the bomb, a double boom, a long rumble
# and falling debris.
source "$(dirname "$0")/lib.sh"
tone 0 "dur=1.2 wave=sine pitch='0:95 1.2:24' decay=0.35 attack=0.003"
tone 0.11 "dur=1.0 wave=sine pitch='0:80 1.0:22' decay=0.3 attack=0.003"
layer 0 synth 2.3 brownnoise lowpass 900 fade q 0.004 2.3 2.1 fade l 0 2.3 2.2
layer 0.11 synth 1.6 brownnoise lowpass 2000 fade q 0.004 1.6 1.5 fade l 0 1.6 1.5 vol 0.8
layer 0 synth 0.9 pinknoise lowpass 4000 fade q 0.003 0.9 0.85 fade l 0 0.9 0.8 vol 0.5
layer 0 synth 0.08 whitenoise fade q 0.001 0.08 0.07
for c in "0.14 3100 0.5" "0.22 2300 0.5" "0.29 4000 0.4" "0.38 2700 0.4" "0.47 3500 0.35" \
         "0.61 2500 0.3" "0.74 3800 0.25" "0.86 2900 0.22" "1.03 3300 0.18" "1.22 2600 0.14"; do
  read -r t freq loud <<< "$c"
  layer "$t" synth 0.03 whitenoise bandpass "$freq" 1.5q fade q 0.001 0.03 0.027 vol "$loud"
done
mix pad 0 0.4 reverb 60 50 90
