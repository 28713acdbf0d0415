/*
 * Checks how a sliced image splits its rectangle into up to nine parts, and what happens when
 * borders, scale or sprite are unusual. The fixture pairs a 400x200 rectangle with a 64x64 texture
 * and 16-pixel borders. Tests change the image's fields, then rebuild the mesh and read it back as
 * quads, comparing positions in local units and texture coordinates. The last test instead loads
 * an image from template text and reads its fields.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "UiTestScene.h"
#include "platform/core/Log.h"
#include "platform/data/Resources.h"

namespace tt::test {
namespace {

struct Quad {
    Rect rect;
    Vec2 uvMin, uvMax;
};

// The mesh as the quads AddQuad wrote: vertices bottom left, top left, top right, bottom right.
std::vector<Quad> Quads(const UIMesh& mesh) {
    std::vector<Quad> quads;
    // Takes four vertices at a time and uses the two opposite corners, 0 and 2, which is enough
    // for an upright rectangle.
    for (size_t i = 0; i + 3 < mesh.vertices.size(); i += 4) {
        const UIVertex& lo = mesh.vertices[i];
        const UIVertex& hi = mesh.vertices[i + 2];
        quads.push_back({Rect::FromMinMax(lo.position, hi.position), lo.uv, hi.uv});
    }
    return quads;
}

// Overlapping quads count twice and gaps not at all, so a sum equal to the rectangle's area speaks
// against both.
float Area(const std::vector<Quad>& quads) {
    float area = 0.0f;
    for (const Quad& q : quads) area += q.rect.width * q.rect.height;
    return area;
}

class ImageSlicedTest : public ::testing::Test {
protected:
    ImageSlicedTest() {
        // 400x200 with its pivot at the lower-left corner: local x 0..400, y 0..200.
        image = ui.MakeImage(nullptr, "Panel", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {400, 200}});
        image->imageType = ImageType::Sliced;
        auto tex = std::make_shared<Texture>();
        tex->width = tex->height = 64;
        image->SetSprite(tex);
        image->border = {16, 16, 16, 16};
    }
    // Assigning sizeDelta only stores a number. The layout is run here by hand because these tests
    // run no frames, and the mesh must be built from the new size.
    void Resize(Vec2 size) {
        RectTransform* rt = image->rectTransform();
        rt->sizeDelta = size;
        rt->LayoutNow();
    }
    std::vector<Quad> Mesh() {
        UIMesh mesh;
        image->PopulateMesh(mesh, 1.0f);
        return Quads(mesh);
    }
    UiTestScene ui;
    Image* image = nullptr;
};

TEST_F(ImageSlicedTest, StretchingKeepsTheCornersAndTheirPixels) {
    // Scale changes the border's size on screen but not its share of the texture: 16 pixels become
    // 32 units, while the texture coordinate stays 16 / 64 = 0.25. The middle gets 400 - 64 = 336
    // by 200 - 64 = 136.
    image->borderScale = 2.0f;
    const std::vector<Quad> quads = Mesh();
    // Stops the test here on a wrong count, since quads 4 and 8 are read below.
    ASSERT_EQ(quads.size(), 9u);
    EXPECT_NEAR(Area(quads), 400 * 200, 1e-2f) << "the nine parts cover the rectangle once";
    const Quad& bottomLeft = quads[0];
    EXPECT_EQ(bottomLeft.rect, (Rect{0, 0, 32, 32})) << "16 sprite pixels at 2 units each";
    EXPECT_EQ(bottomLeft.uvMin, Vec2(0.0f));
    EXPECT_EQ(bottomLeft.uvMax, Vec2(0.25f));
    const Quad& topRight = quads[8];
    EXPECT_EQ(topRight.rect, (Rect{368, 168, 32, 32}));
    EXPECT_EQ(topRight.uvMin, Vec2(0.75f));
    EXPECT_EQ(topRight.uvMax, Vec2(1.0f));
    const Quad& middle = quads[4];
    EXPECT_EQ(middle.rect, (Rect{32, 32, 336, 136})) << "only the middle stretches";
    EXPECT_EQ(middle.uvMin, Vec2(0.25f));
    EXPECT_EQ(middle.uvMax, Vec2(0.75f));
}

TEST_F(ImageSlicedTest, UnevenBordersMapToTheirOwnSides) {
    // A border of 0 yields no quads, so three columns by two rows remain. The first quad is then
    // the left part of the middle row: 8 wide, 200 - 32 = 168 high, with its texture corner at 8 /
    // 64 = 0.125 and 1 - 32 / 64 = 0.5.
    image->border = {8, 0, 24, 32};  // left, bottom, right, top
    const std::vector<Quad> quads = Mesh();
    ASSERT_EQ(quads.size(), 6u) << "no bottom row";
    EXPECT_EQ(quads[0].rect, (Rect{0, 0, 8, 168}));
    EXPECT_EQ(quads[0].uvMax, Vec2(0.125f, 0.5f));
    EXPECT_EQ(quads.back().rect, (Rect{376, 168, 24, 32}));
    EXPECT_EQ(quads.back().uvMin, Vec2(1.0f - 24.0f / 64, 0.5f));
}

// The side borders need 64 units but have 40, so each is scaled by 40 / 64 and becomes 20 wide.
// The height still has room for three rows, which makes two columns by three rows.
TEST_F(ImageSlicedTest, ARectangleSmallerThanItsBordersShrinksThemAlike) {
    image->borderScale = 2.0f;  // 32 + 32 units of border in 40
    Resize({40, 200});
    const std::vector<Quad> quads = Mesh();
    EXPECT_NEAR(Area(quads), 40 * 200, 1e-2f);
    for (const Quad& q : quads) {
        EXPECT_GT(q.rect.width, 0.0f) << "no empty or inverted part";
        EXPECT_NEAR(q.rect.width, 20.0f, 1e-4f) << "both columns halve; the middle one is gone";
    }
    EXPECT_EQ(quads.size(), 6u);
}

TEST_F(ImageSlicedTest, AFrameLeavesTheMiddleOut) {
    // With 16-unit borders the hole is 368 by 168, so the frame covers 80000 - 61824 = 18176
    // square units.
    image->fillCenter = false;
    const std::vector<Quad> quads = Mesh();
    EXPECT_EQ(quads.size(), 8u);
    EXPECT_NEAR(Area(quads), 400 * 200 - 368 * 168, 1e-2f);
}

// The checks don't fix how each bad value is repaired, only the result: the rectangle is covered
// once, and the texture range stays within 0..1 and isn't mirrored.
TEST_F(ImageSlicedTest, OddDataDrawsOneSoundPicture) {
    struct Case {
        const char* what;
        Vec4 border;
        float scale;
    } cases[] = {
        {"borders wider than the sprite", {50, 50, 50, 50}, 1.0f},
        {"negative borders", {-10, -10, -10, -10}, 1.0f},
        {"NaN border", {NAN, 16, 16, 16}, 1.0f},
        {"zero scale", {16, 16, 16, 16}, 0.0f},
        {"infinite scale", {16, 16, 16, 16}, INFINITY},
    };
    for (const Case& c : cases) {
        image->border = c.border;
        image->borderScale = c.scale;
        const std::vector<Quad> quads = Mesh();
        EXPECT_NEAR(Area(quads), 400 * 200, 1e-1f) << c.what;
        for (const Quad& q : quads) {
            EXPECT_TRUE(std::isfinite(q.rect.x) && std::isfinite(q.rect.width)) << c.what;
            EXPECT_LE(q.uvMin.x, q.uvMax.x) << c.what;
            EXPECT_LE(q.uvMin.y, q.uvMax.y) << c.what;
            EXPECT_GE(q.uvMin.x, 0.0f) << c.what;
            EXPECT_LE(q.uvMax.x, 1.0f) << c.what;
        }
    }
    // The border and scale are put back to usable values, so the lack of a sprite is the only
    // reason for a single quad.
    image->SetSprite(nullptr);
    image->border = {16, 16, 16, 16};
    image->borderScale = 1.0f;
    EXPECT_EQ(Mesh().size(), 1u) << "no sprite: one plain quad";
}

TEST(ImageSlicedData, LoadsByNameFromATemplate) {
    log::ScopedLogCapture capture;
    GameObject* tmpl = Resources::AddFromText("Test/SlicedPanel", R"({"name": "Panel", "layer": "UI",
      "components": [{"type": "RectTransform"},
        {"type": "Image", "imageType": "Sliced", "border": [10, 12, 14, 16], "borderScale": 1.5,
         "fillCenter": false}]})");
    ASSERT_NE(tmpl, nullptr);
    // The streamed message is evaluated only on failure, so front() isn't called on an empty list.
    EXPECT_TRUE(capture.errors().empty()) << capture.errors().front();
    const Image* image = tmpl->GetComponent<Image>();
    EXPECT_EQ(image->imageType, ImageType::Sliced);
    // Four different numbers, so a swapped pair of sides would show.
    EXPECT_EQ(image->border, Vec4(10, 12, 14, 16));
    EXPECT_EQ(image->borderScale, 1.5f);
    EXPECT_FALSE(image->fillCenter);
    // Comes last because tmpl and image point into the loaded template.
    Resources::UnloadAll();
}

}  // namespace
}  // namespace tt::test
