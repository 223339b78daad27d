#!/usr/bin/env bash
# Soak: replays a looping clip of real people through the whole game, built with
# AddressSanitizer, LeakSanitizer and UBSan, for MINUTES of game time with a fixed
# step; then checks that no sanitizer reported anything and that resident memory
# stayed flat after the warm-up.
#
# Usage: scripts/soak.sh [MINUTES]            (default 30)
# Environment:
#   SOAK_STEP_MS        game milliseconds per pass (default 100)
#   SOAK_BUILD          sanitizer build folder (default build-asan)
#   SOAK_OUT            where the log and the memory curve go (default SOAK_BUILD/soak)
#   SOAK_MAX_GROWTH_KB  allowed rise of resident memory after the warm-up (default 16384)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=sanitizer_report.sh
source "$ROOT/scripts/sanitizer_report.sh"
MINUTES="${1:-30}"
STEP="${SOAK_STEP_MS:-100}"
BUILD="${SOAK_BUILD:-$ROOT/build-asan}"
OUT="${SOAK_OUT:-$BUILD/soak}"
MAX_GROWTH_KB="${SOAK_MAX_GROWTH_KB:-16384}"
CLIP="$ROOT/tests/data/pose/videos/meca_g1_cyclist.avi"
PASSES=$(( MINUTES * 60000 / STEP ))
if (( PASSES < 50 )); then
  echo "soak: $MINUTES minutes at $STEP ms a pass is too short" >&2
  exit 2
fi

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWOBBLIX_SANITIZE=ON >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target wobblix_replay >/dev/null
if [[ ! -f "$BUILD/assets/pose_landmarker_lite.task" ]]; then
  "$ROOT/scripts/fetch_model.sh" "$BUILD/assets"
fi

mkdir -p "$OUT"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# A small quarantine fills up during the warm-up, so freed memory held back for
# use-after-free checks is not taken for growth.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:quarantine_size_mb=32:exitcode=23"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

echo "soak: $MINUTES min of game time, $PASSES passes of $STEP ms, results in $OUT"
start=$(date +%s)
status=0
"$BUILD/wobblix_replay" "$CLIP" --loop --frames "$PASSES" --fixed-step "$STEP" --seed 1 \
  --desktop 1920x1080 --log "$OUT/passes.jsonl" >"$OUT/stdout.txt" 2>"$OUT/stderr.txt" || status=$?
wall=$(( $(date +%s) - start ))
echo "soak: ran for ${wall} s, exit status $status"

failed=0
if sanitizer_report "soak" "$OUT/stderr.txt"; then
  failed=1
fi
if (( status != 0 )); then
  echo "soak: the run ended with status $status" >&2
  tail -n 5 "$OUT/stdout.txt" >&2
  failed=1
fi

# The memory curve: pass, game tick, resident kB.
awk '{
  match($0, /"pass": [0-9]+/); p = substr($0, RSTART + 8, RLENGTH - 8)
  match($0, /"tick": [0-9]+/); t = substr($0, RSTART + 8, RLENGTH - 8)
  match($0, /"rss_kb": [0-9]+/); r = substr($0, RSTART + 10, RLENGTH - 10)
  print p "," t "," r
}' "$OUT/passes.jsonl" >"$OUT/rss.csv"

logged=$(wc -l <"$OUT/rss.csv")
if (( logged != PASSES )); then
  echo "soak: $logged passes logged, expected $PASSES" >&2
  failed=1
fi

# Warm-up: the first five minutes of game time (half of a shorter run), while
# the sprite population, caches and the quarantine fill. Flat: the least-squares
# line through the rest of the curve rises by at most MAX_GROWTH_KB; the mean of
# its first and last tenth are shown too.
WARM_PASSES=$(( PASSES / 2 < 300000 / STEP ? PASSES / 2 : 300000 / STEP ))
if ! awk -F, -v warm="$WARM_PASSES" -v max="$MAX_GROWTH_KB" '
  { rss[NR] = $3 }
  END {
    n = NR - warm; tenth = int(n / 10); if (tenth < 1) tenth = 1
    for (i = warm + 1; i <= warm + tenth; ++i) first += rss[i]
    for (i = NR - tenth + 1; i <= NR; ++i) last += rss[i]
    first /= tenth; last /= tenth
    peak = 0; low = rss[warm + 1]
    for (i = warm + 1; i <= NR; ++i) {
      if (rss[i] > peak) peak = rss[i]
      if (rss[i] < low) low = rss[i]
      sx += i; sy += rss[i]; sxx += i * i; sxy += i * rss[i]
    }
    slope = (n * sxy - sx * sy) / (n * sxx - sx * sx)
    rise = slope * (n - 1)
    printf "soak: resident memory (MB): start %.1f; after warm-up (%d passes) first tenth %.1f, last tenth %.1f, min %.1f, max %.1f; fitted rise %+.1f MB\n",
           rss[1] / 1024, warm, first / 1024, last / 1024, low / 1024, peak / 1024, rise / 1024
    printf "soak: curve (MB) at each tenth of the run:"
    for (k = 1; k <= 10; ++k) printf " %.1f", rss[int(NR * k / 10)] / 1024
    printf "\n"
    exit (rise > max) ? 1 : 0
  }' "$OUT/rss.csv"; then
  echo "soak: resident memory rose by more than $MAX_GROWTH_KB kB after the warm-up" >&2
  failed=1
fi

if (( failed )); then
  echo "soak: FAILED"
  exit 1
fi
echo "soak: passed"
