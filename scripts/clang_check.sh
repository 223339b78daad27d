#!/usr/bin/env bash
# Builds everything (game, libraries, tests, tools, benchmarks) with clang-14,
# warnings as errors, and runs the unit tests, so that code only GCC takes is
# caught. The whole-program checks and the soak stay with the main build.
# Usage: [JOBS=N] scripts/clang_check.sh [BUILD_DIR]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${1:-$ROOT/build-clang}"
JOBS="${JOBS:-$(nproc)}"

"$ROOT/scripts/install_deps.sh" --tests
"$ROOT/scripts/apt_install_missing.sh" clang-14
CC=clang-14 CXX=clang++-14 cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
"$ROOT/scripts/fetch_model.sh" "$BUILD_DIR/assets"
cmake --build "$BUILD_DIR" -j"$JOBS"
cd "$BUILD_DIR"
ctest --output-on-failure -j"$JOBS" -LE '^e2e'
