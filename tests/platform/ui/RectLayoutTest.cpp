/*
 * Checks where rectangles land on screen: anchors, pivots and sizes at several window shapes,
 * canvas scaling, and the two-way link between a transform and its anchored position. Most tests
 * build a small scene, place elements with five pairs (lower anchor, upper anchor, pivot, anchored
 * position, size delta) and compare against numbers worked out by hand. Screen coordinates start
 * at the lower left with y upwards. Some checks run before any frame, because placement must
 * already be right when an element is created or moved. Others run a frame to show that the layout
 * pass leaves the result alone.
 */
#include <gtest/gtest.h>

#include "UiTestScene.h"
#include "platform/core/Log.h"

namespace tt::test {
namespace {

// Compares each field within a thousandth of a pixel, since scaled layouts don't land on exact
// floats. The label tells which window and element failed.
void ExpectRect(const Rect& actual, const Rect& expected, const std::string& what) {
    constexpr float EPS = 1e-3f;
    EXPECT_NEAR(actual.x, expected.x, EPS) << what;
    EXPECT_NEAR(actual.y, expected.y, EPS) << what;
    EXPECT_NEAR(actual.width, expected.width, EPS) << what;
    EXPECT_NEAR(actual.height, expected.height, EPS) << what;
}

// The same five elements laid out in windows of several sizes and shapes. The canvas is
// authored at 1080x1920 and keeps that area whole: a taller phone gets more height, a
// landscape window shrinks everything to fit the height.
struct WindowCase {
    const char* name;
    int width, height;
    // Expected rectangles in window pixels, after canvas scaling, as x, y, width, height.
    Rect centred, bottomLeft, topRight, footer, footerButton;
};

// In the landscape window the scale is the smaller of 1920 / 1080 and 1080 / 1920, so 0.5625. The
// centred element is then 200 * 0.5625 = 112.5 wide and starts at 960 - 56.25 = 903.75. Its middle
// is 540 + 200 * 0.5625 = 652.5 high, so its lower edge is at 624.375.
const WindowCase WINDOWS[] = {
    {"reference 1080x1920",
     1080,
     1920,
     {440, 1110, 200, 100},
     {20, 30, 100, 50},
     {970, 1860, 100, 50},
     {20, 100, 1040, 80},
     {990, 120, 60, 40}},
    {"half size 540x960",
     540,
     960,
     {220, 555, 100, 50},
     {10, 15, 50, 25},
     {485, 930, 50, 25},
     {10, 50, 520, 40},
     {495, 60, 30, 20}},
    {"taller phone 1080x2400",
     1080,
     2400,
     {440, 1350, 200, 100},
     {20, 30, 100, 50},
     {970, 2340, 100, 50},
     {20, 100, 1040, 80},
     {990, 120, 60, 40}},
    {"landscape 1920x1080",
     1920,
     1080,
     {903.75f, 624.375f, 112.5f, 56.25f},
     {11.25f, 16.875f, 56.25f, 28.125f},
     {1858.125f, 1046.25f, 56.25f, 28.125f},
     {11.25f, 56.25f, 1897.5f, 45},
     {1869.375f, 67.5f, 33.75f, 22.5f}},
};

TEST(RectLayoutTest, AnchorsAndPivotsPlaceElementsAtEveryWindowSize) {
    for (const WindowCase& w : WINDOWS) {
        UiTestScene ui(w.width, w.height);
        GameObject* centred = ui.Element(nullptr, "Centred", Centered({0, 200}, {200, 100}));
        GameObject* bottomLeft =
            ui.Element(nullptr, "BottomLeft", {{0, 0}, {0, 0}, {0, 0}, {20, 30}, {100, 50}});
        // The pivot is the element's own upper-right corner, so the offset of -10 is a margin: at
        // 1080x1920 the right edge is 1070 and the left edge 970.
        GameObject* topRight =
            ui.Element(nullptr, "TopRight", {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}});
        // Stretched along the bottom edge, 20 units in from each side.
        GameObject* footer =
            ui.Element(nullptr, "Footer", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 100}, {-40, 80}});
        // Anchored to the middle of the footer's right edge, so it tests nesting. At the reference
        // size the footer ends at x 1060, the button ends at 1050 and starts at 990.
        GameObject* footerButton = ui.Element(
            footer, "FooterButton", {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-10, 0}, {60, 40}});
        ui.Frame();
        ExpectRect(RectTransform::Of(*centred)->screenRect(), w.centred,
                   std::string(w.name) + " centred");
        ExpectRect(RectTransform::Of(*bottomLeft)->screenRect(), w.bottomLeft,
                   std::string(w.name) + " bottom left");
        ExpectRect(RectTransform::Of(*topRight)->screenRect(), w.topRight,
                   std::string(w.name) + " top right");
        ExpectRect(RectTransform::Of(*footer)->screenRect(), w.footer,
                   std::string(w.name) + " footer");
        ExpectRect(RectTransform::Of(*footerButton)->screenRect(), w.footerButton,
                   std::string(w.name) + " footer button");
    }
}

// Matching takes the width ratio at 0 and the height ratio at 1. Halfway, the log blend gives the
// geometric mean: the square root of 1.7778 * 0.5625 is 1, where a plain average would give about
// 1.17.
TEST(RectLayoutTest, ScaleModes) {
    struct Case {
        CanvasScaleMode mode;
        float match;
        Vec2 screen;
        float scale;
    } cases[] = {
        {CanvasScaleMode::Expand, 0, {1080, 1920}, 1.0f},
        {CanvasScaleMode::Expand, 0, {1080, 2400}, 1.0f},     // narrower: width decides
        {CanvasScaleMode::Expand, 0, {1920, 1080}, 0.5625f},  // wider: height decides
        {CanvasScaleMode::MatchWidthOrHeight, 0, {1920, 1080}, 1920.0f / 1080.0f},
        {CanvasScaleMode::MatchWidthOrHeight, 1, {1920, 1080}, 0.5625f},
        {CanvasScaleMode::MatchWidthOrHeight, 0.5f, {1920, 1080}, 1.0f},  // blended in log space
        {CanvasScaleMode::ConstantPixelSize, 0, {1920, 1080}, 1.0f},
    };
    GameObject go;
    auto* canvas = go.AddComponent<Canvas>();
    for (const Case& c : cases) {
        canvas->scaleMode = c.mode;
        canvas->matchWidthOrHeight = c.match;
        // The screen size is passed in, so a bare canvas is enough and no window or scene is set
        // up.
        EXPECT_NEAR(canvas->ComputeScaleFactor(c.screen), c.scale, 1e-4f)
            << static_cast<int>(c.mode) << " match " << c.match << " at " << c.screen.x << "x"
            << c.screen.y;
    }
}

TEST(RectLayoutTest, LocalScaleAndRotationTurnTheRectangleAboutItsPivot) {
    UiTestScene ui;
    GameObject* card =
        ui.Element(nullptr, "Card", {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 100}});
    card->transform.SetLocalScale({2, 2, 1});
    // The pivot corner stays at (100, 100) while both sides double.
    ExpectRect(RectTransform::Of(*card)->screenRect(), {100, 100, 400, 200},
               "scaled about the lower-left pivot");
    // Scale goes back to 1 so that the next check sees the rotation alone.
    card->transform.SetLocalScale({1, 1, 1});
    card->transform.SetLocalEulerAngles({0, 0, 90});
    // The 200-unit side now points up and the 100-unit side points left from the pivot, so the
    // bounds are x 0..100 and y 100..300.
    ExpectRect(RectTransform::Of(*card)->screenRect(), {0, 100, 100, 200},
               "turned a quarter about the pivot");
    ui.Frame();
    ExpectRect(RectTransform::Of(*card)->screenRect(), {0, 100, 100, 200},
               "the layout keeps the rotation");
}

TEST(RectLayoutTest, PositionsAreRightAtCreationBeforeAnyFrame) {
    UiTestScene ui;
    GameObject* panel =
        ui.Element(nullptr, "Panel", {{0, 1}, {1, 1}, {0.5f, 1}, {0, -50}, {0, 300}});
    GameObject* child = ui.Element(panel, "Child", {{0, 0}, {0, 0}, {0, 0}, {10, 10}, {50, 50}});
    // A transform's position is that of its pivot, here the panel's top edge: 1920 - 50 = 1870.
    // The child hangs from the panel's lower-left corner, 300 below that.
    EXPECT_FLOAT_EQ(panel->transform.position().y, 1870.0f);
    EXPECT_FLOAT_EQ(child->transform.position().x, 10.0f);
    EXPECT_FLOAT_EQ(child->transform.position().y, 1870.0f - 300.0f + 10.0f);
}

TEST(RectLayoutTest, MovesThroughTheTransformKeepTheirOffsetFromTheAnchor) {
    UiTestScene ui;
    // A badge anchored to the top-right corner, moved by code as a tween would.
    GameObject* badge =
        ui.Element(nullptr, "Badge", {{1, 1}, {1, 1}, {0.5f, 0.5f}, {-100, -100}, {80, 80}});
    badge->transform.SetPosition({900, 1800, 0});
    auto* rt = RectTransform::Of(*badge);
    // The anchor is at (1080, 1920), so moving to (900, 1800) must read back as (-180, -120)
    // before a layout pass has run.
    EXPECT_EQ(rt->anchoredPosition(), Vec2(-180, -120)) << "read back at once";
    ui.Frame();
    EXPECT_EQ(badge->transform.position(), Vec3(900, 1800, 0)) << "the layout keeps the move";
    // The anchor rises to y 2400 with the window, and the kept offset puts the badge at 2400 - 120
    // = 2280. Its x stays because the width is unchanged.
    Screen::SetSize(1080, 2400);
    ui.Frame();
    EXPECT_EQ(badge->transform.position(), Vec3(900, 2280, 0))
        << "still 120 below the top on a taller screen";
    rt->SetAnchoredPosition({-50, -50});
    // No frame runs in between: setting the anchored position moves the transform at once.
    EXPECT_EQ(badge->transform.position(), Vec3(1030, 2350, 0));
}

TEST(RectLayoutTest, StretchedSizeFollowsTheParentAndSetSizeKeepsAnchors) {
    UiTestScene ui;
    GameObject* bar =
        ui.Element(nullptr, "Bar", {{0.25f, 0}, {0.75f, 0}, {0.5f, 0}, {0, 0}, {0, 40}});
    auto* rt = RectTransform::Of(*bar);
    // The anchors span a quarter to three quarters of 1080, which is 540 units, and a size delta
    // of 0 adds nothing.
    EXPECT_FLOAT_EQ(rt->rect().width, 540.0f);
    rt->SetSizeWithCurrentAnchors(0, 600);
    EXPECT_FLOAT_EQ(rt->rect().width, 600.0f);
    // Size delta is what is added to the anchor span, so a width of 600 is stored as 600 - 540 =
    // 60.
    EXPECT_FLOAT_EQ(rt->sizeDelta.x, 60.0f);
}

TEST(RectLayoutTest, NonFiniteFieldsAreRepairedWithOneLine) {
    UiTestScene ui;
    GameObject* e = ui.Element(nullptr, "Broken", Centered({0, 0}, {100, 100}));
    auto* rt = RectTransform::Of(*e);
    rt->sizeDelta = {NAN, 10};
    log::ScopedLogCapture capture;
    // Three frames but one message: a repaired field must not be reported again on each layout.
    ui.Frame(3);
    EXPECT_EQ(capture.Count(log::Level::Error, "sizeDelta"), 1);
    // The pair is repaired as a whole: the finite 10 is dropped along with the NaN, and the
    // element is back at 100x100.
    EXPECT_EQ(rt->rect().size(), Vec2(100, 100));
    rt->SetAnchoredPosition({INFINITY, 0});
    EXPECT_EQ(capture.Count(log::Level::Error, "anchored position"), 1);
    EXPECT_EQ(rt->anchoredPosition(), Vec2(0, 0));
}

TEST(RectLayoutTest, HitTestingFollowsThePlaneAndRefusesEdgeOnCards) {
    UiTestScene ui;
    GameObject* card = ui.Element(nullptr, "Card", Centered({0, 0}, {200, 200}));
    auto* rt = RectTransform::Of(*card);
    EXPECT_TRUE(rt->ContainsScreenPoint({540, 960}));
    // The card reaches 100 units from its centre at (540, 960); this point is 95 away on both
    // axes.
    EXPECT_TRUE(rt->ContainsScreenPoint({635, 1055}));
    // The cosine of 60 degrees is 0.5, so the half width shrinks to 50: a point 45 to the right
    // still hits and one 95 to the right misses. No frame is needed after turning the card.
    card->transform.SetLocalEulerAngles({0, 60, 0});  // half as wide on screen
    EXPECT_TRUE(rt->ContainsScreenPoint({585, 960}));
    EXPECT_FALSE(rt->ContainsScreenPoint({635, 960}));
    card->transform.SetLocalEulerAngles({0, 90, 0});
    EXPECT_FALSE(rt->ContainsScreenPoint({540, 960})) << "edge-on";
    // The turn is undone so that the zero scale alone accounts for the miss.
    card->transform.SetLocalEulerAngles({0, 0, 0});
    card->transform.SetLocalScale(Vec3(0));
    EXPECT_FALSE(rt->ContainsScreenPoint({540, 960})) << "collapsed to nothing";
}

}  // namespace
}  // namespace tt::test
