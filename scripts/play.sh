#!/usr/bin/env bash
# Installs what is missing, builds an optimised game and plays it in a window. With no
# display it says so and lets the built-in player play a few stages headless instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/install-packages.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)"
game=build/release/app/tumbletown
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running the built-in player headless instead (3 stages)."
  exec "$game" --headless --autoplay 3 "$@"
fi
exec "$game" "$@"
