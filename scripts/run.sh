#!/usr/bin/env bash
# Installs what the game needs, builds it and starts it.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$ROOT/scripts/setup.sh" --game "$ROOT/build"
exec "$ROOT/build/wobblix"
