#!/usr/bin/env bash
# Shoots every screen the game can reach on demand (`tumbletown --screen list`) under Xvfb,
# one PNG per screen in OUTDIR, four at a time.
# Usage: tools/screens.sh OUTDIR [TUMBLETOWN]   (default: build/dev/app/tumbletown)
set -uo pipefail

out="${1:?usage: tools/screens.sh OUTDIR [TUMBLETOWN]}"
here="$(cd "$(dirname "$0")/.." && pwd)"
exe="${2:-${TUMBLETOWN:-$here/build/dev/app/tumbletown}}"
[ -x "$exe" ] || { echo "screens.sh: no executable at $exe (give it as the second argument)" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "screens.sh: xvfb-run is missing (apt-get install xvfb xauth)" >&2; exit 1; }
mkdir -p "$out"
export ALSOFT_DRIVERS=null

shoot() {
    local name="$1"
    if xvfb-run -a -s '-screen 0 1080x1920x24' "$exe" --screen "$name" --screenshot "$out/$name.png" \
        >"$out/$name.log" 2>&1; then
        echo "ok      $name"
    else
        echo "FAILED  $name (see $out/$name.log)"
        return 1
    fi
}
export -f shoot
export exe out

"$exe" --screen list | cut -f1 | xargs -P 4 -I{} bash -c 'shoot "$@"' _ {}
status=$?
echo "screens.sh: pictures in $out"
exit $status
