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

if (( GAME_ONLY )); then
  "$ROOT/scripts/install_deps.sh"
  # A new build folder leaves out the tests and benchmarks, whose packages may be
  # missing; one that has them keeps them.
  OPTIONAL=()
  if [[ ! -f "$BUILD_DIR/CMakeCache.txt" ]]; then
    OPTIONAL=(-DWOBBLIX_BUILD_TESTS=OFF -DWOBBLIX_BUILD_BENCH=OFF)
  fi
  cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${OPTIONAL[@]}" "$@"
else
  "$ROOT/scripts/install_deps.sh" --tests
  # Explicit, so a build folder first set up for the game alone gets them back.
  cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DWOBBLIX_BUILD_TESTS=ON -DWOBBLIX_BUILD_BENCH=ON "$@"
fi
"$ROOT/scripts/fetch_model.sh" "$BUILD_DIR/assets"
if (( GAME_ONLY )); then
  cmake --build "$BUILD_DIR" -j"$JOBS" --target wobblix
else
  cmake --build "$BUILD_DIR" -j"$JOBS"
fi
