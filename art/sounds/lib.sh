# Shared helpers of the sound recipes; every recipe sources this file.
# A recipe builds layers, each placed at a start time, and mixes them into the
# WAV file named by its first argument. make_assets.sh then trims, fades,
# normalises and encodes it.
set -euo pipefail
OUT="${1:?usage: recipe OUT.wav [ARGS...]}"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
SR=44100
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
LAYERS=()
# -R: repeatable noise and dither, so a rebuild gives the same files.
SOX=(sox -R -V1)
FLOAT=(-r "$SR" -c 1 -e floating-point -b 32)

_next() { echo "$WORK/l${#LAYERS[@]}.wav"; }

# layer START EFFECTS...: a layer made by `sox -n` with the given effects.
layer() {
  local start=$1; shift
  local f; f=$(_next)
  "${SOX[@]}" -n "${FLOAT[@]}" "$f" "$@" pad "$start"
  LAYERS+=("$f")
}

# tone START "awk vars" [EFFECTS...]: a layer from tone.awk, e.g.
#   tone 0.1 "dur=0.5 wave=saw pitch='0:300 0.5:600'" vol 0.5
tone() {
  local start=$1 vars=$2; shift 2
  local f; f=$(_next)
  local args=()
  eval "for v in $vars; do args+=(-v \"\$v\"); done"
  awk "${args[@]}" -f "$HERE/tone.awk" > "$WORK/t.dat"
  "${SOX[@]}" -t dat "$WORK/t.dat" "${FLOAT[@]}" "$f" "$@" pad "$start"
  LAYERS+=("$f")
}

# voice START "text" "espeak-ng options" [EFFECTS...]: a spoken layer.
voice() {
  local start=$1 text=$2 opts=$3; shift 3
  local f; f=$(_next)
  # shellcheck disable=SC2086
  espeak-ng $opts -w "$WORK/v.wav" "$text"
  "${SOX[@]}" "$WORK/v.wav" "${FLOAT[@]}" "$f" "$@" pad "$start"
  LAYERS+=("$f")
}

# mix [EFFECTS...]: sums the layers into OUT (sox -m divides by their number;
# the later normalisation restores the level) and applies the effects to the sum.
mix() {
  if ((${#LAYERS[@]} == 1)); then
    "${SOX[@]}" "${LAYERS[0]}" "$OUT" "$@"
  else
    "${SOX[@]}" -m "${LAYERS[@]}" "$OUT" "$@"
  fi
}
