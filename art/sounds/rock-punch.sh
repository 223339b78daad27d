#!/usr/bin/env bash
# A fist on stone: a dull knock with a short gritty crack.
source "$(dirname "$0")/lib.sh"
tone 0 "dur=0.25 wave=sine pitch='0:190 0.25:70' decay=0.07 attack=0.002"
tone 0 "dur=0.12 wave=tri pitch='0:520 0.12:260' decay=0.03 attack=0.002" vol 0.5
layer 0 synth 0.06 pinknoise bandpass 1600 1q fade q 0.001 0.06 0.055 vol 0.7
layer 0.008 synth 0.1 whitenoise bandpass 3000 1q fade q 0.002 0.1 0.09 vol 0.15
mix pad 0 0.1 reverb 15 50 30
