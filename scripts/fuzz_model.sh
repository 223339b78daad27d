#!/usr/bin/env bash
# Builds the model-reader fuzz target with clang's libFuzzer and AddressSanitizer, seeds
# it with the real model files and a few small models, and runs it.
# Usage: scripts/fuzz_model.sh [SECONDS=300] [extra libFuzzer flags...]
# Needs clang-14 and the bundle from scripts/fetch_model.sh (in .cache/models).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SECONDS_TO_RUN="${1:-300}"
shift || true
CXX="${FUZZ_CXX:-clang++-14}"
command -v "$CXX" >/dev/null || { echo "fuzz_model: $CXX not found (apt-get install clang-14)" >&2; exit 1; }

OUT="$ROOT/.cache/fuzz"
BUILD="$OUT/build"
mkdir -p "$OUT/corpus" "$OUT/artifacts"
# A clang build of its own with the sanitizers; only the fuzz target and its seed
# writer are built, from the model runtime's own target.
# Configured every time: a run stopped while configuring leaves no usable build.
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$CXX" \
  -DCMAKE_C_COMPILER="${FUZZ_CC:-clang-14}" -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" \
  -DWOBBLIX_SANITIZE=ON -DWOBBLIX_FUZZ=ON -DWOBBLIX_BUILD_TESTS=OFF -DWOBBLIX_BUILD_BENCH=OFF >/dev/null
echo "fuzz_model: building"
cmake --build "$BUILD" -j"${FUZZ_JOBS:-4}" --target model_fuzzer model_fuzz_seeds >/dev/null

SEEDS="$OUT/seeds"
mkdir -p "$SEEDS"
"$BUILD/model_fuzz_seeds" "$SEEDS"
# Small bundles, stored and deflated, reach the zip reader's checks quickly.
task="$(mktemp -d)"
tail -c +2 "$SEEDS/tiny_0" > "$task/tiny.tflite"
ziptool -n "$task/s.task" add_file pose_detector.tflite "$task/tiny.tflite" 0 0 >/dev/null
ziptool -n "$task/d.task" add_file pose_detector.tflite "$task/tiny.tflite" 0 0 \
  set_file_compression 0 deflate 0 >/dev/null
{ printf '\0'; cat "$task/s.task"; } > "$SEEDS/tiny_bundle_stored"
{ printf '\0'; cat "$task/d.task"; } > "$SEEDS/tiny_bundle_deflated"
rm -rf "$task"
MODELS="$ROOT/.cache/models"
det="$(ls "$MODELS"/*/pose_detector.tflite 2>/dev/null | head -1 || true)"
lmk="$(ls "$MODELS"/*/pose_landmarks_detector.tflite 2>/dev/null | head -1 || true)"
if [[ -n "$det" && -n "$lmk" ]]; then
  { printf '\1'; cat "$det"; } > "$SEEDS/detector"
  { printf '\1'; cat "$lmk"; } > "$SEEDS/landmarks"
  task="$(mktemp -d)"
  ziptool -n "$task/b.task" add_file pose_detector.tflite "$det" 0 0 >/dev/null
  { printf '\0'; cat "$task/b.task"; } > "$SEEDS/bundle"
  rm -rf "$task"
else
  echo "fuzz_model: no real models cached; run scripts/fetch_model.sh for better seeds" >&2
fi

cd "$OUT"
ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
  "$BUILD/model_fuzzer" corpus "$SEEDS" -max_total_time="$SECONDS_TO_RUN" -max_len=3200000 -timeout=20 \
  -rss_limit_mb=4096 -artifact_prefix=artifacts/ -print_final_stats=1 "$@"
