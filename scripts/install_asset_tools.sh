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

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  SUDO=""
  if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
