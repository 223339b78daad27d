#!/usr/bin/env bash
# A whinny: a nasal cry that leaps up and falls away in a fast shiver.
source "$(dirname "$0")/lib.sh"
V="vrate=13 vdepth=90 vdepth2=260 attack=0.04 release=0.25"
tone 0 "dur=1.2 wave=saw pitch='0:520 0.12:1150 0.35:1050 1.2:480' $V"
tone 0 "dur=1.2 wave=square pitch='0:260 0.12:575 0.35:525 1.2:240' $V" vol 0.35
layer 0 synth 1.2 pinknoise bandpass 2400 1q fade q 0.05 1.2 0.3 vol 0.12
mix equalizer 1000 1q 6 equalizer 2600 1.2q 5 highpass 250 tremolo 13 30
