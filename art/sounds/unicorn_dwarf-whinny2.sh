#!/usr/bin/env bash
# The second whinny: shorter and higher, with a lift at the end.
source "$(dirname "$0")/lib.sh"
V="vrate=15 vdepth=120 vdepth2=220 attack=0.03 release=0.2"
tone 0 "dur=0.95 wave=saw pitch='0:700 0.1:1400 0.45:1100 0.75:760 0.95:900' $V"
tone 0 "dur=0.95 wave=square pitch='0:350 0.1:700 0.45:550 0.75:380 0.95:450' $V" vol 0.35
layer 0 synth 0.95 pinknoise bandpass 2800 1q fade q 0.05 0.95 0.25 vol 0.12
mix equalizer 1100 1q 6 equalizer 2900 1.2q 5 highpass 300 tremolo 15 30
