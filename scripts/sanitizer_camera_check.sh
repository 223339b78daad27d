#!/usr/bin/env bash
# Starts the sanitizer build of the game under Xvfb on a machine without a camera:
# it must show the camera access page, count down and end with status 1, and no
# sanitizer may report anything (OpenCV's capture back ends allocate on every
# failed open, so this is where third-party leaks show up).
#
# Usage: scripts/sanitizer_camera_check.sh
# Environment:
#   SOAK_BUILD  sanitizer build folder (default build-asan, shared with the soak)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=sanitizer_report.sh
source "$ROOT/scripts/sanitizer_report.sh"
BUILD="${SOAK_BUILD:-$ROOT/build-asan}"
OUT="$BUILD/camera_check"

if compgen -G "/dev/video*" >/dev/null; then
  echo "camera check: this machine has a camera (/dev/video*): skipped"
  exit 0
fi

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWOBBLIX_SANITIZE=ON >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target wobblix >/dev/null

mkdir -p "$OUT"
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:exitcode=23"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The page counts down ten seconds; the limit only stops a hung run. Without
# -noreset the server resets as the game leaves and signals xvfb-run, which can
# then exit with its own status in place of the game's.
start=$(date +%s)
status=0
timeout 120 xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$BUILD/wobblix" \
  >"$OUT/stdout.txt" 2>"$OUT/stderr.txt" || status=$?
wall=$(( $(date +%s) - start ))
echo "camera check: ran for ${wall} s, exit status $status"

failed=0
if sanitizer_report "camera check" "$OUT/stderr.txt"; then
  failed=1
fi
if ! grep -qx "Showing access error" "$OUT/stdout.txt"; then
  echo "camera check: the access page was not shown" >&2
  failed=1
fi
if (( status != 1 )); then
  echo "camera check: expected status 1 after the countdown, got $status" >&2
  failed=1
fi
if (( failed )); then
  tail -n 5 "$OUT/stdout.txt" >&2
  echo "camera check: FAILED"
  exit 1
fi
echo "camera check: passed"
