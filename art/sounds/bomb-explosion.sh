#!/usr/bin/env bash
# The bomb going off: a deep thump, a roar of noise and a few crackles.
source "$(dirname "$0")/lib.sh"
tone 0 "dur=0.7 wave=sine pitch='0:110 0.7:32' decay=0.22 attack=0.003"
layer 0 synth 1.4 brownnoise lowpass 1200 fade q 0.004 1.4 1.3 fade l 0 1.4 1.35 vol 0.9
layer 0 synth 0.6 pinknoise lowpass 3500 fade q 0.003 0.6 0.58 fade l 0 0.6 0.55 vol 0.5
layer 0 synth 0.06 whitenoise fade q 0.001 0.06 0.05
# crackles: time, centre frequency, loudness
for c in "0.09 3000 0.5" "0.16 2200 0.45" "0.21 4200 0.35" "0.33 2600 0.3" "0.41 3600 0.25" "0.58 2900 0.18"; do
  read -r t freq loud <<< "$c"
  layer "$t" synth 0.02 whitenoise bandpass "$freq" 1.5q fade q 0.001 0.02 0.018 vol "$loud"
done
mix pad 0 0.3 reverb 35 50 60
