#!/usr/bin/env bash
# Renders the screens' sprites from the SVG sources in assets/ui/art into assets/sprites/ui.
# Families (stage icons, fire-type icon states, digits, hint words) come from one source each
# with a colour or glyph substituted here. Needs rsvg-convert (Debian librsvg2-bin).
# Usage: tools/uiart/render.sh [ASSETS_DIR]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
assets="${1:-$here/../../assets}"
src="$assets/ui/art"
out="$assets/sprites/ui"
command -v rsvg-convert >/dev/null || { echo "render.sh: rsvg-convert is missing (apt-get install librsvg2-bin)" >&2; exit 1; }
mkdir -p "$out"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# render SOURCE NAME [ZOOM]
render() { rsvg-convert --format=png --zoom="${3:-1}" --output "$out/$2.png" "$1"; }

# Plain sources, one sprite each.
for svg in panel button pill gauge_frame gauge_fill quota_tick coin shell up_power up_radius up_coin lock \
           new_badge max_ribbon video home speaker_on speaker_off arrow_up fire_button target cross \
           gift_base gift_cover banner logo; do
    render "$src/$svg.svg" "$svg"
done
rsvg-convert --format=png --zoom=2 --output "$out/coin_big.png" "$src/coin.svg"

# substitute SOURCE NAME KEY=VALUE...: the source with each @KEY@ replaced, rendered as NAME.
# Fire-type icons are also the new cannon's picture, shown large: twice the size.
zoom=1
substitute() {
    local source="$1" name="$2"
    shift 2
    cp "$source" "$tmp/$name.svg"
    local pair
    for pair in "$@"; do
        sed -i "s|@${pair%%=*}@|${pair#*=}|g" "$tmp/$name.svg"
    done
    render "$tmp/$name.svg" "$name" "$zoom"
}

for d in 0 1 2 3 4 5 6 7 8 9; do substitute "$src/digit.svg" "digit_$d" "GLYPH=$d"; done
substitute "$src/tap_hint.svg" tap_to_next "WORDS=Tap to continue"

# Stage icons: a building, a bullseye, a crowned core; dim ones grey without the shine.
glyph_break='<g stroke="#1D2B53" stroke-width="6" stroke-linejoin="round"><rect x="38" y="36" width="32" height="60" fill="#FFFFFF"/><rect x="70" y="56" width="22" height="40" fill="#FFF4E0"/><path d="M44 48 h8 M56 48 h8 M44 62 h8 M56 62 h8 M44 76 h8 M56 76 h8" stroke-width="5"/><rect x="86" y="28" width="14" height="14" fill="#FFCC33" transform="rotate(25 93 35)"/></g>'
glyph_target='<circle cx="64" cy="64" r="32" fill="#FFFFFF" stroke="#1D2B53" stroke-width="6"/><circle cx="64" cy="64" r="20" fill="#E63946"/><circle cx="64" cy="64" r="8" fill="#FFFFFF"/>'
glyph_boss='<g stroke="#1D2B53" stroke-width="6" stroke-linejoin="round"><path d="M30 82 L36 42 L52 60 L64 34 L76 60 L92 42 L98 82 Z" fill="#FFCC33"/><rect x="30" y="82" width="68" height="14" rx="4" fill="#FFCC33"/></g><circle cx="64" cy="68" r="6" fill="#E63946"/>'
for kind in break target boss; do
    glyph_var="glyph_$kind"
    case "$kind" in
        break) lit="#FF8A1F" ;;
        target) lit="#2EC4B6" ;;
        boss) lit="#E63946" ;;
    esac
    substitute "$src/stage_icon.svg" "stage_${kind}_lit" "FILL=$lit" "SHINE=0.7" "GLYPH=${!glyph_var}"
    substitute "$src/stage_icon.svg" "stage_${kind}_dim" "FILL=#8A93A6" "SHINE=0" \
        "GLYPH=<g opacity=\"0.55\">${!glyph_var}</g>"
done

# Fire-type icons: one shell, a burst of three, a fan, a shell through a wall; each selected
# (gold, thick rim), not selected (cream) and locked (grey, faded, with the lock drawn over).
ball() { echo "<circle cx=\"$1\" cy=\"$2\" r=\"$3\" fill=\"#FF8A1F\" stroke=\"#1D2B53\" stroke-width=\"6\"/>"; }
fire_standard="$(ball 96 100 34)<path d=\"M70 84 a26 26 0 0 1 20 -14\" fill=\"none\" stroke=\"#FFFFFF\" stroke-width=\"7\" stroke-linecap=\"round\"/>"
fire_rapid_fire="$(ball 52 120 20)$(ball 96 96 20)$(ball 140 72 20)<path d=\"M30 150 L60 132 M70 128 L100 110\" stroke=\"#1D2B53\" stroke-width=\"6\" stroke-linecap=\"round\" opacity=\"0.5\"/>"
fire_radial_fire="$(ball 96 146 18)$(ball 46 96 16)$(ball 96 62 16)$(ball 146 96 16)<path d=\"M96 128 L54 104 M96 128 L96 80 M96 128 L138 104\" stroke=\"#1D2B53\" stroke-width=\"6\" stroke-linecap=\"round\"/>"
fire_pierce="<rect x=\"88\" y=\"40\" width=\"24\" height=\"112\" rx=\"4\" fill=\"#B8C0CC\" stroke=\"#1D2B53\" stroke-width=\"6\"/><path d=\"M28 96 H150 M150 96 L128 78 M150 96 L128 114\" stroke=\"#1D2B53\" stroke-width=\"18\" stroke-linecap=\"round\" stroke-linejoin=\"round\" fill=\"none\"/><path d=\"M28 96 H150 M150 96 L128 78 M150 96 L128 114\" stroke=\"#E63946\" stroke-width=\"8\" stroke-linecap=\"round\" stroke-linejoin=\"round\" fill=\"none\"/>"
lock_over="<g transform=\"translate(112 108) scale(0.55)\"><path d=\"M40 58 V40 a24 24 0 0 1 48 0 V58\" fill=\"none\" stroke=\"#1D2B53\" stroke-width=\"22\"/><rect x=\"22\" y=\"54\" width=\"84\" height=\"66\" rx=\"14\" fill=\"#FFCC33\" stroke=\"#1D2B53\" stroke-width=\"8\"/></g>"
zoom=2
for type in standard rapid_fire radial_fire pierce; do
    glyph_var="fire_$type"
    substitute "$src/fire_icon.svg" "fire_${type}_selected" "BG=#FFCC33" "RIM=#1D2B53" "RIMW=10" "GLYPHA=1" \
        "GLYPH=${!glyph_var}"
    substitute "$src/fire_icon.svg" "fire_${type}_unselected" "BG=#FFF4E0" "RIM=#1D2B53" "RIMW=6" "GLYPHA=1" \
        "GLYPH=${!glyph_var}"
    substitute "$src/fire_icon.svg" "fire_${type}_locked" "BG=#8A93A6" "RIM=#1D2B53" "RIMW=6" "GLYPHA=0.4" \
        "GLYPH=${!glyph_var}</g><g>$lock_over"
done

echo "render.sh: $(ls "$out" | wc -l) sprites in $out"
