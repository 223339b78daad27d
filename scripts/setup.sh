#!/usr/bin/env bash
# Installs the dependencies, prepares the model bundle and builds.
# Usage: scripts/setup.sh [BUILD_DIR] [extra cmake arguments...]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${1:-$ROOT/build}"
shift || true

"$ROOT/scripts/install_deps.sh"
cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
if [[ -x "$ROOT/scripts/fetch_model.sh" ]]; then
  "$ROOT/scripts/fetch_model.sh" "$BUILD_DIR/assets"
fi
cmake --build "$BUILD_DIR" -j"$(nproc)"
