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
mkdir -p "$OUT/gen" "$OUT/corpus" "$OUT/artifacts"
flatc --cpp -o "$OUT/gen" "$ROOT/platform/landmarker/schema/tflite_subset.fbs"

LM="$ROOT/platform/landmarker"
SOURCES=("$LM"/src/kernels/*.cpp "$LM"/src/{bundle,graph_check,graph_prune,model,model_reader,reference_op,runtime,tensor_store,xnnpack_nodes}.cpp)
FLAGS=(-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -I"$LM/include" -I"$LM/src" -I"$OUT/gen" -isystem /usr/include/opencv4)
if [[ ! -x "$OUT/model_fuzzer" || -n "$(find "$LM" "$ROOT/tools/model_fuzz" -newer "$OUT/model_fuzzer" -name '*.[ch]*' -print -quit)" ]]; then
  echo "fuzz_model: building"
  "$CXX" "${FLAGS[@]}" "$ROOT/tools/model_fuzz/model_fuzzer.cpp" "${SOURCES[@]}" \
    -lzip -lXNNPACK -lpthreadpool -lpthread -o "$OUT/model_fuzzer"
  "$CXX" -std=c++20 -O1 -I"$ROOT/tests/platform/landmarker" "$ROOT/tools/model_fuzz/make_seeds.cpp" \
    "$ROOT/tests/platform/landmarker/tiny_model_fixture.cpp" -o "$OUT/make_seeds"
fi

SEEDS="$OUT/seeds"
mkdir -p "$SEEDS"
"$OUT/make_seeds" "$SEEDS"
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
  ./model_fuzzer corpus "$SEEDS" -max_total_time="$SECONDS_TO_RUN" -max_len=3200000 -timeout=20 \
  -rss_limit_mb=4096 -artifact_prefix=artifacts/ -print_final_stats=1 "$@"
