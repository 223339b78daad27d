#!/usr/bin/env bash
# Installs the Debian packages that scripts/make_assets.sh needs to redraw and
# re-record the committed assets. The game's build does not need them.
set -euo pipefail

PACKAGES=(
  librsvg2-bin          # rsvg-convert: SVG drawings -> PNG
  sox libsox-fmt-all    # sound synthesis and effects
  lame                  # MP3 encoding
  espeak-ng             # the joker's laugh
  mawk                  # the oscillator of the sound recipes (art/sounds/tone.awk)
)

"$(dirname "${BASH_SOURCE[0]}")/apt_install_missing.sh" "${PACKAGES[@]}"
