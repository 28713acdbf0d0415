/*
 * Builds the demo screen in a 1080 by 1920 window, runs two frames, rasterises the overlay's draw
 * list on the CPU and probes the picture. Probe points come from the elements' own screen
 * rectangles, used directly as pixel coordinates, so they follow the layout. The screen size is
 * global, so it is set before the demo is built and reset at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "SoftRaster.h"
#include "app/UiDemo.h"
#include "UiTestScene.h"

namespace tt::test {
namespace {

// Alpha is ignored, and a difference of exactly eps already counts as different.
bool Near(const Color& a, const Color& b, float eps = 0.02f) {
    return std::abs(a.r - b.r) < eps && std::abs(a.g - b.g) < eps && std::abs(a.b - b.b) < eps;
}

int InkedPixels(const Picture& pic, const Rect& r, const Color& background) {
    int inked = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x)
            inked += !Near(pic.At(x, y), background, 0.1f);
    return inked;
}

// The overlay of the demo picture, drawn on the CPU the way the renderer blends it. Set
// TT_UI_DEMO_PNG to a file name to look at it.
TEST(UiDemoTest, OverlayShowsEachControl) {
    Scene scene;
    Screen::SetSize(1080, 1920);
    app::UiDemo demo = app::BuildUiDemo(scene);
    scene.RunFrames(2, FRAME);
    const DrawList2D& list = scene.System<Overlay2D>().list;
    Picture pic = Rasterise(list, 1080, 1920);
    if (const char* file = std::getenv("TT_UI_DEMO_PNG")) {
        EXPECT_TRUE(WritePng(pic, file));
    }

    Vec2 buttonCentre = UiTestScene::CentreOf(*demo.button->gameObject());
    EXPECT_TRUE(
        Near(pic.At(static_cast<int>(buttonCentre.x) - 240, static_cast<int>(buttonCentre.y)),
             {0.95f, 0.75f, 0.1f, 1}))
        << "button face";

    Rect gauge = RectTransform::Of(*demo.gauge->gameObject())->screenRect();
    int y = static_cast<int>(gauge.center().y);
    // The probes at 65% and 75% of the width bracket the end of the fill: a gauge filled to 70%
    // passes, while one filled to 60% or 80% fails.
    EXPECT_TRUE(Near(pic.At(static_cast<int>(gauge.x + gauge.width * 0.65f), y), demo.gauge->color))
        << "filled part";
    EXPECT_FALSE(
        Near(pic.At(static_cast<int>(gauge.x + gauge.width * 0.75f), y), demo.gauge->color))
        << "empty part";

    Rect track = RectTransform::Of(*demo.slider->gameObject())->screenRect();
    int ty = static_cast<int>(track.center().y);
    EXPECT_TRUE(
        Near(pic.At(static_cast<int>(track.x + track.width * 0.3f), ty), {0.2f, 0.6f, 1, 1}))
        << "slider fill";
    EXPECT_FALSE(
        Near(pic.At(static_cast<int>(track.x + track.width * 0.9f), ty), {0.2f, 0.6f, 1, 1}));

    Rect japanese = RectTransform::Of(*demo.japanese->gameObject())->screenRect();
    // Near skips alpha, so a black pixel counts as background whatever its alpha.
    Color headerBackground{0, 0, 0, 1};
    EXPECT_GT(InkedPixels(pic, japanese, headerBackground), 2000) << "Japanese glyphs drawn";
    EXPECT_LE(list.commands.size(), 12u);
    Screen::Reset();
}

}  // namespace
}  // namespace tt::test
