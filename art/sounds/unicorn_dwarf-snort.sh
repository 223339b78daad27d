#!/usr/bin/env bash
# A horse's snort: two puffs of air fluttering through the nose.
source "$(dirname "$0")/lib.sh"
layer 0 synth 0.14 pinknoise bandpass 700 0.7q tremolo 34 70 fade q 0.02 0.14 0.08 vol 0.6
layer 0.18 synth 0.42 pinknoise bandpass 650 0.6q tremolo 30 85 fade q 0.03 0.42 0.3
layer 0.18 synth 0.42 brownnoise lowpass 400 tremolo 30 90 fade q 0.03 0.42 0.3 vol 0.6
mix
