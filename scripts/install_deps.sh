#!/usr/bin/env bash
# Installs every Debian package the build and the tests need.
# Idempotent: packages already present are left alone.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git ca-certificates
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  libopencv-core-dev libopencv-imgproc-dev libopencv-imgcodecs-dev libopencv-videoio-dev
  libxnnpack-dev libpthreadpool-dev libflatbuffers-dev flatbuffers-compiler
  libzip-dev zipcmp zipmerge ziptool
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils
  fonts-dejavu-core fonts-cherrybomb
)

# The model fetch needs npm; a machine that already has Node.js keeps its own.
if ! command -v npm >/dev/null 2>&1; then PACKAGES+=(nodejs npm); fi

"$(dirname "${BASH_SOURCE[0]}")/apt_install_missing.sh" "${PACKAGES[@]}"
