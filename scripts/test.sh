#!/usr/bin/env bash
# Installs, builds and runs the whole test suite. Tests use SDL's dummy video and
# audio drivers; the few that need a real window get the X server started here.
# Usage: scripts/test.sh [--sanitize]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="$ROOT/build"
EXTRA=()
if [[ "${1:-}" == "--sanitize" ]]; then
  BUILD_DIR="$ROOT/build-asan"
  EXTRA=(-DWOBBLIX_SANITIZE=ON -DWOBBLIX_BUILD_BENCH=OFF)
fi
"$ROOT/scripts/setup.sh" "$BUILD_DIR" "${EXTRA[@]}"
cd "$BUILD_DIR"
xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" ctest --output-on-failure -j"$(nproc)"
