/*
 * Draws the icons from simple shapes placed on a 128-unit grid, which Grid scales to the requested
 * pixel size. Each draw function makes its own canvas and paints from back to front, so the order
 * of its calls decides what covers what. AllIcons pairs the functions with file names and sizes
 * for a caller to run.
 */
#include "tools/icongen/FireIcons.h"

#include <cmath>

namespace tt::icongen {

namespace {
constexpr Rgba OUTLINE{0.11f, 0.17f, 0.33f, 1.0f};
constexpr Rgba SHELL{0.22f, 0.25f, 0.31f, 1.0f};
constexpr Rgba GLINT{1.0f, 1.0f, 1.0f, 0.75f};
constexpr Rgba PELLET{0.96f, 0.55f, 0.15f, 1.0f};
constexpr Rgba BLOCK{0.96f, 0.74f, 0.28f, 1.0f};
constexpr Rgba ARROW{0.90f, 0.22f, 0.27f, 1.0f};
// The outline's colour at 45 percent alpha, so trails look fainter than the shapes they belong to.
constexpr Rgba TRAIL{0.11f, 0.17f, 0.33f, 0.45f};
constexpr float PI = 3.14159265f;

/// Icons are laid out on a 128-unit grid and scaled to the size asked for.
struct Grid {
    // Pixels per grid unit: a size of 256 gives 2, so g(64, 64) is the pixel position (128, 128),
    // still the centre.
    float unit;
    explicit Grid(int size) : unit(static_cast<float>(size) / 128.0f) {}
    Point operator()(float x, float y) const { return {x * unit, y * unit}; }
    float operator()(float v) const { return v * unit; }
};

void Ball(IconCanvas& canvas, const Grid& g, float x, float y, float r, Rgba colour) {
    canvas.FillOutlined(shape::Circle(g(x, y), g(r)), colour, OUTLINE, g(4));
    // Offset and radius both scale with the ball, so the highlight stays inside it at any size.
    // For r = 38 its far edge is about 29 units from the centre.
    canvas.Fill(shape::Circle(g(x - r * 0.35f, y - r * 0.35f), g(r * 0.28f)), GLINT);
}
}  // namespace

IconCanvas DrawStandard(int size) {
    IconCanvas canvas(size, size);
    const Grid g(size);
    // Lines at y = 46, 64 and 82. The ball comes after them and reaches back to x = 36, hiding the
    // end of the middle one.
    for (int i = 0; i < 3; ++i) {
        const float y = 46.0f + 18.0f * static_cast<float>(i);
        canvas.Fill(shape::Segment(g(10, y), g(40, y), g(3)), TRAIL);
    }
    Ball(canvas, g, 74, 64, 38, SHELL);
    return canvas;
}

IconCanvas DrawRapidFire(int size) {
    IconCanvas canvas(size, size);
    const Grid g(size);
    // Centres at x = 24, 64 and 104; a radius of 17 leaves 6 units between neighbouring balls
    // before their outlines.
    for (int i = 0; i < 3; ++i) Ball(canvas, g, 24.0f + 40.0f * static_cast<float>(i), 64, 17, PELLET);
    return canvas;
}

IconCanvas DrawRadialFire(int size) {
    IconCanvas canvas(size, size);
    const Grid g(size);
    const Point origin = g(64, 114);
    for (int i = 0; i < 5; ++i) {
        // Angles run from -40 to 40 degrees in steps of 20, measured from the vertical. The middle
        // ball, at 0 degrees, lands on (64, 34), 80 units from the origin.
        const float a = (-40.0f + 20.0f * static_cast<float>(i)) * PI / 180.0f;
        const float x = 64.0f + std::sin(a) * 80.0f, y = 114.0f - std::cos(a) * 80.0f;
        canvas.Fill(shape::Segment(origin, g(x, y), g(2.5f)), TRAIL);
        Ball(canvas, g, x, y, 12, PELLET);
    }
    // Drawn last to cover the point where the five trails meet.
    canvas.FillOutlined(shape::Circle(origin, g(8)), SHELL, OUTLINE, g(3));
    return canvas;
}

IconCanvas DrawPierce(int size) {
    IconCanvas canvas(size, size);
    const Grid g(size);
    canvas.FillOutlined(shape::Box(g(60, 64), g(24), g(34), 0, g(4)), BLOCK, OUTLINE, g(4));
    // The block's mortar lines, so it reads as a building block and not a card.
    canvas.Fill(shape::Segment(g(38, 52), g(82, 52), g(1.5f)), OUTLINE);
    canvas.Fill(shape::Segment(g(38, 76), g(82, 76), g(1.5f)), OUTLINE);
    // Painted after the block and its mortar so that the shaft passes in front of them.
    canvas.FillOutlined(shape::Segment(g(8, 64), g(100, 64), g(5)), ARROW, OUTLINE, g(3));
    // Starts at x = 96, before the shaft ends at 100, so the head hides the shaft's tip.
    canvas.FillOutlined(shape::Triangle(g(96, 44), g(124, 64), g(96, 84)), ARROW, OUTLINE, g(3));
    canvas.FillOutlined(shape::Segment(g(16, 64), g(6, 50), g(3)), ARROW, OUTLINE, g(2));
    canvas.FillOutlined(shape::Segment(g(16, 64), g(6, 78), g(3)), ARROW, OUTLINE, g(2));
    return canvas;
}

IconCanvas DrawAimSign(int size) {
    IconCanvas canvas(size, size);
    const Grid g(size);
    constexpr Rgba WHITE{1, 1, 1, 1};
    constexpr Rgba SHADE{0.12f, 0.12f, 0.12f, 1.0f};
    canvas.FillOutlined(shape::Ring(g(64, 64), g(46), g(5)), WHITE, SHADE, g(2.5f));
    // Kept in grid units and scaled in the loop. Each tick is centred on the ring: the left one
    // spans 6 to 30, with its middle at 18, which is 64 minus the radius of 46.
    const Point ends[4][2] = {{{64, 6}, {64, 30}}, {{64, 98}, {64, 122}}, {{6, 64}, {30, 64}}, {{98, 64}, {122, 64}}};
    for (const auto& e : ends) canvas.FillOutlined(shape::Segment(g(e[0].x, e[0].y), g(e[1].x, e[1].y), g(4)), WHITE, SHADE, g(2.5f));
    canvas.FillOutlined(shape::Circle(g(64, 64), g(6)), WHITE, SHADE, g(2.5f));
    return canvas;
}

const std::vector<IconPlan>& AllIcons() {
    // Built on the first call and shared by later ones. It holds function pointers, so nothing is
    // drawn until a caller invokes draw with the entry's size.
    static const std::vector<IconPlan> icons = {
        {"fire_standard.png", &DrawStandard, 128},
        {"fire_rapid_fire.png", &DrawRapidFire, 128},
        {"fire_radial_fire.png", &DrawRadialFire, 128},
        {"fire_pierce.png", &DrawPierce, 128},
        {"aim.png", &DrawAimSign, 256},
    };
    return icons;
}

}  // namespace tt::icongen
