/*
 * Exercises a horizontal scroll view: setting a position by code, dragging with inertia, elastic
 * edges, snapping and clipping. The fixture builds the viewport and its strip and runs one frame
 * before a test begins. A test then moves the strip through the scroll component or through Swipe,
 * steps frames, and mostly judges the result by where the strip's left edge stands on screen.
 */
#include <gtest/gtest.h>

#include "UiTestScene.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/ScrollRect.h"

namespace tt::test {
namespace {

// A 600-wide viewport over a strip of five 600-wide slots (3000 in all), as a selection
// screen shows one item at a time.
class ScrollRectTest : public ::testing::Test {
protected:
    ScrollRectTest() {
        // The window's centre is (540, 960), so the viewport covers x 240 to 840 and y 760 to
        // 1160. The expected values in the tests are built on these edges.
        view = ui.Element(nullptr, "View", Centered({0, 0}, {600, 400}));
        view->AddComponent<Image>();
        view->AddComponent<RectMask2D>();
        // Anchored and pivoted at the left, the strip starts with its left edge at 240. It can
        // travel 3000 - 600 = 2400, which takes that edge to -2160.
        content = ui.Element(view, "Content", {{0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {3000, 0}});
        for (int i = 0; i < 5; ++i)
            items.push_back(ui.MakeImage(content, "Item" + std::to_string(i),
                                         {{0, 0.5f},
                                          {0, 0.5f},
                                          {0.5f, 0.5f},
                                          {300.0f + 600.0f * static_cast<float>(i), 0},
                                          {500, 300}}));
        scroll = view->AddComponent<ScrollRect>();
        scroll->content = RectTransform::Of(*content);
        ui.Frame();
    }
    float ContentLeft() { return RectTransform::Of(*content)->screenRect().x; }
    /// Drags by `dx` over `frames` frames, then lets go.
    void Swipe(float dx, int frames) {
        Vec2 p(540, 960);
        ui.Press(p);
        // Equal steps: Swipe(-300, 5) moves 60 units a frame. The last step already reaches `dx`,
        // so the release adds no distance.
        for (int i = 1; i <= frames; ++i) {
            ui.MoveTo(p + Vec2(dx * static_cast<float>(i) / static_cast<float>(frames), 0));
            ui.Frame();
        }
        ui.Release(p + Vec2(dx, 0));
    }
    UiTestScene ui;
    GameObject* view = nullptr;
    GameObject* content = nullptr;
    std::vector<Image*> items;
    ScrollRect* scroll = nullptr;
};

TEST_F(ScrollRectTest, NormalisedPositionMapsTheEnds) {
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0, 1e-5f);
    scroll->SetHorizontalNormalizedPosition(1);
    EXPECT_NEAR(ContentLeft(), 240 - 2400, 1e-3f) << "right end in view";
    scroll->SetHorizontalNormalizedPosition(0.5f);
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.5f, 1e-5f);
    // Item 2 is centred 1500 into the strip; 1500 - 300 = 1200 is half of the 2400 travel. Item 4
    // gives 2700 - 300 = 2400, the far end.
    EXPECT_NEAR(scroll->HorizontalPositionCentering(*items[2]->rectTransform()), 0.5f, 1e-5f);
    EXPECT_NEAR(scroll->HorizontalPositionCentering(*items[4]->rectTransform()), 1.0f, 1e-5f);
    ui.Frame(5);
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.5f, 1e-5f)
        << "a position set by code stays";
}

TEST_F(ScrollRectTest, DragFollowsTheFingerAndInertiaGlidesThenStops) {
    Swipe(-300, 5);
    float released = ContentLeft();
    EXPECT_NEAR(released, 240 - 300, 1.0f);
    ui.Frame();
    float next = ContentLeft();
    EXPECT_LT(next, released) << "keeps moving after release";
    ui.Frame(300);
    float rest = ContentLeft();
    ui.Frame(10);
    // Compared exactly, so even a slow creep fails.
    EXPECT_EQ(ContentLeft(), rest) << "comes to a stop";
    EXPECT_LT(rest, next);
    EXPECT_GT(rest, 240 - 2400 + 200) << "slows to a stop well before the far end";
    EXPECT_LT(rest, next - 200) << "but glides a good way first";
}

TEST_F(ScrollRectTest, ElasticEdgeSpringsBack) {
    Swipe(200, 4);  // pulling the left end into view
    // Without resistance the edge would be at 440.
    float pulled = ContentLeft();
    EXPECT_GT(pulled, 240 + 10) << "follows, with resistance";
    EXPECT_LT(pulled, 240 + 200);
    ui.Frame(120);
    EXPECT_NEAR(ContentLeft(), 240, 0.5f);
}

TEST_F(ScrollRectTest, SnappingSettlesOnTheNearestSlot) {
    scroll->snapCount = 5;
    // Without inertia the choice of slot rests on the drag alone: 700 / 2400 is 0.29, and with
    // stops 0.25 apart the nearest is index 1.
    scroll->inertia = false;
    Swipe(-700, 5);  // a little past one slot
    ui.Frame(120);
    EXPECT_EQ(scroll->nearestSnapIndex(), 1);
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.25f, 1e-3f);
    EXPECT_NEAR(UiTestScene::CentreOf(*items[1]->gameObject()).x, 540, 1.0f)
        << "item 1 in the middle";
}

TEST_F(ScrollRectTest, MaskClipsTheStripToTheViewport) {
    ui.Frame();
    bool clipped = false;
    for (const DrawCommand2D& cmd : ui.list().commands)
        clipped = clipped || (cmd.clip == Vec4(240, 760, 600, 400));
    EXPECT_TRUE(clipped);
    // Item 1 spans x 890 to 1390 and so covers this point, but the viewport ends at 840.
    EXPECT_EQ(ui.events().RaycastTopmost({1000, 960}), nullptr)
        << "an item outside the viewport takes no touch";
}

}  // namespace
}  // namespace tt::test
