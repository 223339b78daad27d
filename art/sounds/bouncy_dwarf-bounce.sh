#!/usr/bin/env bash
# The spring: a boing that jumps up and wobbles as it rings out.
source "$(dirname "$0")/lib.sh"
tone 0 "dur=0.55 wave=sine pitch='0:150 0.05:330 0.55:300' vrate=16 vdepth=300 vdepth2=60 decay=0.22"
tone 0 "dur=0.55 wave=square pitch='0:150 0.05:330 0.55:300' vrate=16 vdepth=300 vdepth2=60 decay=0.12" vol 0.25 lowpass 2500
mix
