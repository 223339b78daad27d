#!/usr/bin/env bash
# A rubber squeak, as of a wet cloth rubbing a window clean. Usage:
#   rainbow-squeek.sh OUT.wav N   with N from 1 to 14; each N has its own
# length, pitch path, wobble and stick-slip rate.
source "$(dirname "$0")/lib.sh"
N="${2:?squeak number 1-14}"
#         length  pitch path (s:Hz)                  wobble Hz, cents  stick-slip Hz
SQUEAKS=(
  "0.30 '0:1400 0.3:1900'                9 80   45"
  "0.36 '0:1900 0.36:1300'               7 120  55"
  "0.24 '0:1100 0.12:1600 0.24:1200'     11 60  38"
  "0.42 '0:1600 0.2:2300 0.42:1700'      6 150  62"
  "0.28 '0:2100 0.28:2600'               13 50  70"
  "0.33 '0:1250 0.33:950'                8 100  33"
  "0.38 '0:1500 0.1:1250 0.38:2000'      10 90  48"
  "0.26 '0:1800 0.13:2200 0.26:1500'     12 70  58"
  "0.45 '0:1000 0.45:1500'               5 180  42"
  "0.31 '0:2400 0.31:1800'               9 110  66"
  "0.22 '0:1700 0.22:2100'               14 40  52"
  "0.40 '0:1300 0.2:1700 0.4:1350'       7 130  36"
  "0.35 '0:2000 0.15:1600 0.35:2300'     11 80  60"
  "0.29 '0:1150 0.29:1750'               10 100 44"
)
((N >= 1 && N <= ${#SQUEAKS[@]})) || { echo "no squeak $N" >&2; exit 1; }
eval "set -- ${SQUEAKS[N-1]}"
len=$1 path=$2 vrate=$3 vdepth=$4 slip=$5
tone 0 "dur=$len wave=saw pitch='$path' vrate=$vrate vdepth=$vdepth attack=0.02 release=0.07" tremolo "$slip" 60
first_hz=${path#0:}; first_hz=${first_hz%% *}
layer 0 synth "$len" pinknoise bandpass "$first_hz" 2q tremolo "$slip" 80 fade q 0.02 "$len" 0.07 vol 0.3
mix highpass 600 equalizer 2500 1q 4
