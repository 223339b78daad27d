#!/usr/bin/env bash
# Regenerates every committed picture and sound in assets/ from its source in
# art/: the SVG drawings in art/pictures and the sound recipes in art/sounds.
# Needs the tools of scripts/install_asset_tools.sh.
# Usage: scripts/make_assets.sh [pictures|sounds]...   (default: both)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ART="$ROOT/art"
OUT="$ROOT/assets"
mkdir -p "$OUT"

for tool in rsvg-convert sox lame espeak-ng awk; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/install_asset_tools.sh" >&2; exit 1; }
done

make_pictures() {
  local svg name
  for svg in "$ART"/pictures/*.svg; do
    name="$(basename "$svg" .svg)"
    rsvg-convert --format=png "$svg" -o "$OUT/$name.png"
    echo "assets/$name.png"
  done
}

# encode RAW_WAV NAME: 44.1 kHz mono, short fades against clicks, peak at -1 dBFS,
# then MP3. The silence padded on at the end takes the coding noise of the last
# MP3 frame, which would otherwise click where the sound stops.
encode() {
  local raw=$1 name=$2 tmp
  tmp="$(mktemp --suffix=.wav)"
  sox -R -V1 "$raw" -b 16 -c 1 "$tmp" rate -v 44100 fade q 0.005 -0 0.03 norm -1 pad 0.01 0.08
  lame --quiet --noreplaygain -m m -b 128 "$tmp" "$OUT/$name.mp3"
  rm -f "$tmp"
  echo "assets/$name.mp3"
}

make_sounds() {
  local work recipe name i
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' RETURN
  for recipe in "$ART"/sounds/*.sh; do
    name="$(basename "$recipe" .sh)"
    case "$name" in
      lib) ;;
      rainbow-squeek)
        for i in $(seq 1 14); do
          bash "$recipe" "$work/$name$i.wav" "$i"
          encode "$work/$name$i.wav" "$name$i"
        done ;;
      *)
        bash "$recipe" "$work/$name.wav"
        encode "$work/$name.wav" "$name" ;;
    esac
  done
}

what=("$@")
((${#what[@]})) || what=(pictures sounds)
for w in "${what[@]}"; do
  case "$w" in
    pictures) make_pictures ;;
    sounds) make_sounds ;;
    *) echo "unknown part: $w (pictures or sounds)" >&2; exit 1 ;;
  esac
done
