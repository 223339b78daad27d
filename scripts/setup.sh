#!/usr/bin/env bash
# Installs the dependencies, prepares the model bundle and builds.
# Usage: scripts/setup.sh [--game] [BUILD_DIR] [extra cmake arguments...]
#   --game  only what the game needs: the packages to build and run it, and the
#           wobblix target with its assets; no tests, benchmarks or tools.
# CMAKE_BUILD_PARALLEL_LEVEL caps the build jobs (default: one per core).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
GAME_ONLY=0
if [[ "${1:-}" == "--game" ]]; then
  GAME_ONLY=1
  shift
fi
BUILD_DIR="${1:-$ROOT/build}"
shift || true
JOBS="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"

DEPS=(--tests)
OPTIONS=(-DWOBBLIX_BUILD_TESTS=ON -DWOBBLIX_BUILD_BENCH=ON)  # explicit, so a game-only folder gets them back
TARGETS=()
if (( GAME_ONLY )); then
  DEPS=()
  # A new build folder leaves out the tests and benchmarks, whose packages may be
  # missing; one that has them keeps them.
  OPTIONS=()
  if [[ ! -f "$BUILD_DIR/CMakeCache.txt" ]]; then
    OPTIONS=(-DWOBBLIX_BUILD_TESTS=OFF -DWOBBLIX_BUILD_BENCH=OFF)
  fi
  TARGETS=(--target wobblix)
fi
"$ROOT/scripts/install_deps.sh" "${DEPS[@]}"
cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${OPTIONS[@]}" "$@"
"$ROOT/scripts/fetch_model.sh" "$BUILD_DIR/assets"
cmake --build "$BUILD_DIR" -j"$JOBS" "${TARGETS[@]}"
