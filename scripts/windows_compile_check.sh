#!/usr/bin/env bash
# Compiles the parts with a Windows branch (the file reader) with the MinGW
# cross compiler, so that branch is checked without a Windows machine. Nothing
# is linked or run.
# Usage: scripts/windows_compile_check.sh [OUT_DIR]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="${1:-$ROOT/build-windows-check}"
CXX=x86_64-w64-mingw32-g++-posix

"$ROOT/scripts/apt_install_missing.sh" g++-mingw-w64-x86-64
mkdir -p "$OUT"
for src in "$ROOT"/platform/files/src/{regular_file,open_file_windows}.cpp; do
  obj="$OUT/$(basename "${src%.cpp}").obj"
  echo "$CXX -std=c++20 -Wall -Wextra -Werror -c $(realpath --relative-to="$ROOT" "$src")"
  "$CXX" -std=c++20 -Wall -Wextra -Werror -I"$ROOT/platform/files/include" -I"$ROOT/platform/files/src" \
    -c "$src" -o "$obj"
done
echo "Windows compile check passed"
