#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/install-packages.sh
export ALSOFT_DRIVERS=null
[ -n "${DISPLAY:-}" ] || export SDL_VIDEODRIVER=offscreen
jobs=$(nproc)
cmake --preset dev >/dev/null
cmake --build --preset dev -j"$jobs"
# Among them: the built-in player plays a whole cycle from an empty data folder, then a second
# start checks what was kept (tests/app/AutoplayRunTest.cpp).
ctest --preset dev -j"$jobs"
