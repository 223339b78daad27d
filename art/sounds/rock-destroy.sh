#!/usr/bin/env bash
# The stone breaking: a crack, a rumble and pebbles bouncing away.
source "$(dirname "$0")/lib.sh"
tone 0 "dur=0.4 wave=sine pitch='0:140 0.4:45' decay=0.12 attack=0.002"
layer 0 synth 0.12 pinknoise bandpass 1500 0.8q fade q 0.001 0.12 0.1
layer 0 synth 1.0 brownnoise lowpass 500 fade q 0.01 1.0 0.8 vol 0.8
# pebbles: time, centre frequency, loudness
for p in "0.10 2400 0.7" "0.17 3100 0.5" "0.23 1900 0.6" "0.31 2800 0.45" "0.36 3600 0.35" \
         "0.44 2200 0.4" "0.52 3300 0.3" "0.58 2600 0.3" "0.67 3900 0.2" "0.75 2900 0.18"; do
  read -r t freq loud <<< "$p"
  layer "$t" synth 0.04 whitenoise bandpass "$freq" 2q fade q 0.001 0.04 0.035 vol "$loud"
done
mix reverb 20 50 40
