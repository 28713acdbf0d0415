/*
 * Lays out boxes and labels, runs a frame and inspects the resulting draw list. Each box gives
 * four vertices, and neighbouring quads with the same texture are merged into one command. The
 * order of the hierarchy is the order of drawing, which limits what can be merged. Nothing reaches
 * the list before a frame has run, so each change to the scene needs one before it can be checked.
 */
#include <gtest/gtest.h>

#include "UiTestScene.h"
#include "platform/ui/CanvasGroup.h"

namespace tt::test {
namespace {

class DrawBatchTest : public ::testing::Test {
protected:
    // An image without a sprite, so its command has no texture.
    Image* Box(GameObject* parent, float x, Color c = Color::White()) {
        return ui.MakeImage(parent, "Box", Centered({x, 0}, {50, 50}), c);
    }
    // Placed 200 units above the boxes.
    Text* Label(GameObject* parent, float x, const char* text) {
        Text* t = ui.Element(parent, "Label", Centered({x, 200}, {200, 60}))->AddComponent<Text>();
        t->text = text;
        return t;
    }
    UiTestScene ui;
};

TEST_F(DrawBatchTest, ConsecutiveQuadsWithOneTextureShareACommand) {
    Box(nullptr, -200);
    Box(nullptr, 0);
    Box(nullptr, 200);
    Label(nullptr, -200, "Shells 12");
    Label(nullptr, 200, "あと3");
    ui.Frame();
    ASSERT_EQ(ui.list().commands.size(), 2u) << "plain boxes, then both labels on one atlas page";
    EXPECT_EQ(ui.list().commands[0].texture, nullptr);
    // Three quads of two triangles each: 3 * 6 = 18 indices.
    EXPECT_EQ(ui.list().commands[0].indexCount, 18u);
    EXPECT_EQ(ui.ui().drawCalls(), 2);
}

TEST_F(DrawBatchTest, ATextureChangeStartsANewCommand) {
    Box(nullptr, -200);
    Label(nullptr, 0, "x");
    // It has the first box's texture but comes after the label, so it cannot join that command
    // without changing the drawing order.
    Box(nullptr, 200);
    auto sprite = std::make_shared<Texture>();
    sprite->width = sprite->height = 1;
    sprite->pixels = {255, 255, 255, 255};
    Box(nullptr, 300)->SetSprite(sprite);
    ui.Frame();
    ASSERT_EQ(ui.list().commands.size(), 4u);
    EXPECT_EQ(ui.list().commands[3].texture, sprite);
}

TEST_F(DrawBatchTest, DrawOrderFollowsTheHierarchy) {
    Image* parent = Box(nullptr, 0, {1, 0, 0, 1});
    Box(parent->gameObject(), 0, {0, 1, 0, 1});
    Box(nullptr, 0, {0, 0, 1, 1});
    ui.Frame();
    const auto& v = ui.list().vertices;
    // Three boxes of four vertices, so they begin at 0, 4 and 8. All lie in the same place, where
    // order decides what is seen.
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[0].color, (Color{1, 0, 0, 1})) << "parent first";
    EXPECT_EQ(v[4].color, (Color{0, 1, 0, 1})) << "then its child";
    EXPECT_EQ(v[8].color, (Color{0, 0, 1, 1})) << "then the next sibling, on top";
}

TEST_F(DrawBatchTest, GroupAlphaMultipliesAndInvisibleGraphicsCostNothing) {
    GameObject* panel = ui.Element(nullptr, "Panel", Centered({0, 0}, {400, 400}));
    auto* group = panel->AddComponent<CanvasGroup>();
    group->alpha = 0.5f;
    Box(panel, 0, {1, 1, 1, 0.8f});
    Box(nullptr, 100, {1, 1, 1, 0});  // a faded-out hint
    ui.Frame();
    // Only the panel's box is left; the one with alpha 0 adds no vertices. 0.5 * 0.8 = 0.4.
    ASSERT_EQ(ui.list().vertices.size(), 4u);
    EXPECT_NEAR(ui.list().vertices[0].color.a, 0.4f, 1e-6f);
    group->alpha = 0;
    ui.Frame();
    EXPECT_TRUE(ui.list().commands.empty());
}

TEST_F(DrawBatchTest, VerticesAreWindowPixelsFromTheBottomLeft) {
    // Half the 1080 x 1920 reference size, so a 100 x 200 element becomes 50 x 100 pixels.
    Screen::SetSize(540, 960);
    ui.MakeImage(nullptr, "Corner", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 200}});
    ui.Frame();
    const auto& v = ui.list().vertices;
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].position, Vec2(0, 0));
    // Vertex 2 is the corner opposite vertex 0.
    EXPECT_EQ(v[2].position, Vec2(50, 100));
}

TEST_F(DrawBatchTest, DisabledCanvasDrawsNothingAndTheListIsRebuiltEachFrame) {
    Box(nullptr, 0);
    ui.Frame();
    EXPECT_EQ(ui.list().commands.size(), 1u);
    ui.Frame();
    EXPECT_EQ(ui.list().commands.size(), 1u) << "not appended twice";
    ui.canvas->SetEnabled(false);
    // The list must be emptied even though no canvas draws, or the last picture would stay.
    ui.Frame();
    EXPECT_TRUE(ui.list().commands.empty());
}

}  // namespace
}  // namespace tt::test
