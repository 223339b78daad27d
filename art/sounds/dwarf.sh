#!/usr/bin/env bash
# The hit: a hollow cartoon bonk that drops in pitch, with a click on top.
source "$(dirname "$0")/lib.sh"
tone 0 "dur=0.28 wave=sine pitch='0:820 0.28:190' decay=0.09 attack=0.002"
tone 0 "dur=0.18 wave=tri pitch='0:1640 0.18:520' decay=0.05 attack=0.002" vol 0.5
tone 0.012 "dur=0.22 wave=square pitch='0:420 0.22:160' decay=0.07" vol 0.35
layer 0 synth 0.03 whitenoise highpass 2500 fade q 0.001 0.03 0.025 vol 0.7
mix
