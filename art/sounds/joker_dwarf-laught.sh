#!/usr/bin/env bash
# The joker's laugh: a quick, high, mischievous cackle.
source "$(dirname "$0")/lib.sh"
voice 0 "Ha ha ha ha ha haaa!" "-v en-us+Andy -p 85 -s 240 -a 180" pitch 350 tremolo 9 25
voice 0.03 "Hee hee hee hee hee!" "-v en-us+Andy -p 99 -s 260 -a 120" pitch 700 vol 0.35
mix chorus 0.7 0.9 45 0.4 0.25 2 -s reverb 20 50 40
