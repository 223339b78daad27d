#!/usr/bin/env bash
# The trickster vanishing or appearing: a warbling magic sweep with sparkles.
source "$(dirname "$0")/lib.sh"
tone 0 "dur=0.5 wave=tri pitch='0:320 0.5:2400' vrate=28 vdepth=120 attack=0.03 release=0.15"
tone 0 "dur=0.5 wave=sine pitch='0:480 0.5:3600' vrate=28 vdepth=120 attack=0.03 release=0.15" vol 0.5
# sparkles: time and pitch of short bell pings
for s in "0.12 2093" "0.2 2637" "0.28 3136" "0.36 4186" "0.44 3520" "0.52 5274" "0.6 4186"; do
  read -r t f <<< "$s"
  tone "$t" "dur=0.18 wave=sine pitch='0:$f' decay=0.04 attack=0.002" vol 0.45
done
mix phaser 0.8 0.74 3 0.4 0.5 -t pad 0 0.2 reverb 40 50 70
