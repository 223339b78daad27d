#!/usr/bin/env bash
# Installs the Debian packages the game needs to build and run, and with --tests
# also the test and benchmark tools.
# Usage: scripts/install_deps.sh [--tests]
# Idempotent: packages already present are left alone.
set -euo pipefail

GAME_PACKAGES=(
  build-essential cmake pkg-config git ca-certificates
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libmpg123-dev libpng-dev zlib1g-dev
  libopencv-core-dev libopencv-imgproc-dev libopencv-imgcodecs-dev libopencv-videoio-dev
  libxnnpack-dev libpthreadpool-dev libflatbuffers-dev flatbuffers-compiler
  libzip-dev zipcmp zipmerge ziptool
  fonts-dejavu-core fonts-cherrybomb
)
TEST_PACKAGES=(
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-image-dev
  xvfb xauth x11-utils
)

PACKAGES=("${GAME_PACKAGES[@]}")
case "${1:-}" in
  --tests) PACKAGES+=("${TEST_PACKAGES[@]}") ;;
  "") ;;
  *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac

# The model fetch needs npm; a machine that already has Node.js keeps its own.
if ! command -v npm >/dev/null 2>&1; then PACKAGES+=(nodejs npm); fi

"$(dirname "${BASH_SOURCE[0]}")/apt_install_missing.sh" "${PACKAGES[@]}"
