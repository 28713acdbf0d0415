/*
 * Checks how much of a rectangle a filled image covers, by building its mesh directly and
 * measuring the triangles. The fixture makes one 400x200 image without a sprite. Each test sets
 * the fill fields on it, asks for a fresh mesh, and measures area or bounds in the image's local
 * units. No frame is run, so the fields must be set before the mesh is requested.
 */
#include <gtest/gtest.h>

#include "UiTestScene.h"
#include "platform/core/Log.h"

namespace tt::test {
namespace {

// Sums half the absolute cross product of two sides of each triangle, so winding doesn't matter.
// Overlapping triangles count twice, which lets an area check notice parts drawn over each other.
float MeshArea(const UIMesh& mesh) {
    float area = 0;
    // Written as i + 2 < size because size() - 2 would wrap round for an empty mesh.
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        Vec2 a = mesh.vertices[mesh.indices[i]].position,
             b = mesh.vertices[mesh.indices[i + 1]].position,
             c = mesh.vertices[mesh.indices[i + 2]].position;
        area += std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
    }
    return area;
}

// Starts from an inverted, infinite box that the first vertex replaces. An empty mesh would leave
// it infinite, so callers pass meshes that have vertices.
Rect MeshBounds(const UIMesh& mesh) {
    Vec2 lo(INFINITY), hi(-INFINITY);
    for (const UIVertex& v : mesh.vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    return Rect::FromMinMax(lo, hi);
}

class ImageFillTest : public ::testing::Test {
protected:
    ImageFillTest() {
        // 400x200 with its pivot at the lower-left corner: local x 0..400, y 0..200.
        image = ui.MakeImage(nullptr, "Gauge",
                             {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {400, 200}});
        image->imageType = ImageType::Filled;
    }
    // Starts from an empty mesh on each call, so geometry from earlier settings can't add to the
    // result.
    UIMesh Mesh() {
        UIMesh mesh;
        image->PopulateMesh(mesh, 1.0f);
        return mesh;
    }
    UiTestScene ui;
    Image* image = nullptr;
};

// The origin picks the side the fill grows from: 0 is left or bottom, 1 is right or top.
// Horizontal from 1 at 0.25 keeps 400 * 0.25 = 100 units, so x runs from 300 to 400 and u from
// 0.75 to 1. The picture is cut rather than squeezed.
TEST_F(ImageFillTest, LinearFillsCutTheRectangleAndItsPicture) {
    struct Case {
        FillMethod method;
        int origin;
        float amount;
        Rect bounds;
        Vec2 uvMin, uvMax;
    } cases[] = {
        {FillMethod::Horizontal, 0, 0.25f, {0, 0, 100, 200}, {0, 0}, {0.25f, 1}},
        {FillMethod::Horizontal, 1, 0.25f, {300, 0, 100, 200}, {0.75f, 0}, {1, 1}},
        {FillMethod::Vertical, 0, 0.5f, {0, 0, 400, 100}, {0, 0}, {1, 0.5f}},
        {FillMethod::Vertical, 1, 0.1f, {0, 180, 400, 20}, {0, 0.9f}, {1, 1}},
    };
    for (const Case& c : cases) {
        image->fillMethod = c.method;
        image->fillOrigin = c.origin;
        image->SetFillAmount(c.amount);
        UIMesh mesh = Mesh();
        Rect b = MeshBounds(mesh);
        std::string what =
            std::to_string(static_cast<int>(c.method)) + "/" + std::to_string(c.origin);
        EXPECT_NEAR(b.x, c.bounds.x, 1e-3f) << what;
        EXPECT_NEAR(b.y, c.bounds.y, 1e-3f) << what;
        EXPECT_NEAR(b.width, c.bounds.width, 1e-3f) << what;
        EXPECT_NEAR(b.height, c.bounds.height, 1e-3f) << what;
        // Vertices 0 and 2 are opposite corners, lower left and upper right, so these two give the
        // whole texture range.
        EXPECT_NEAR(mesh.vertices[0].uv.x, c.uvMin.x, 1e-5f) << what;
        EXPECT_NEAR(mesh.vertices[0].uv.y, c.uvMin.y, 1e-5f) << what;
        EXPECT_NEAR(mesh.vertices[2].uv.x, c.uvMax.x, 1e-5f) << what;
        EXPECT_NEAR(mesh.vertices[2].uv.y, c.uvMax.y, 1e-5f) << what;
    }
}

TEST_F(ImageFillTest, RadialFillCoversItsShareOfTheRectangle) {
    image->fillMethod = FillMethod::Radial360;
    // Each eighth of a turn ends on a corner or an edge's middle, where the share of the
    // area equals the share of the turn.
    for (int eighths = 1; eighths <= 8; ++eighths) {
        for (int origin = 0; origin < 4; ++origin) {
            for (bool clockwise : {true, false}) {
                image->fillOrigin = origin;
                image->fillClockwise = clockwise;
                image->SetFillAmount(static_cast<float>(eighths) / 8.0f);
                // Three eighths, for example, must cover 80000 * 3 / 8 = 30000 square units,
                // whichever origin and direction are set.
                EXPECT_NEAR(MeshArea(Mesh()), 400.0f * 200.0f * static_cast<float>(eighths) / 8.0f,
                            1.0f)
                    << eighths << "/8 from " << origin
                    << (clockwise ? " clockwise" : " anticlockwise");
            }
        }
    }
}

// Area can't tell one quadrant from another, so this checks the place. From the bottom middle
// (200, 0), a clockwise quarter turn ends at the left middle (0, 100), giving x 0..200 and y
// 0..100.
TEST_F(ImageFillTest, RadialQuarterFromTheBottomClockwiseIsTheLowerLeftQuadrant) {
    image->fillMethod = FillMethod::Radial360;
    image->fillOrigin = 0;
    image->fillClockwise = true;
    image->SetFillAmount(0.25f);
    Rect b = MeshBounds(Mesh());
    EXPECT_NEAR(b.x, 0, 1e-3f);
    EXPECT_NEAR(b.y, 0, 1e-3f);
    EXPECT_NEAR(b.width, 200, 1e-3f);
    EXPECT_NEAR(b.height, 100, 1e-3f);
}

TEST_F(ImageFillTest, AmountIsClampedAndNanRefused) {
    image->fillMethod = FillMethod::Horizontal;
    image->SetFillAmount(1.7f);
    EXPECT_EQ(image->fillAmount(), 1.0f);
    image->SetFillAmount(-0.5f);
    EXPECT_EQ(image->fillAmount(), 0.0f);
    EXPECT_TRUE(Mesh().indices.empty()) << "an empty gauge draws nothing";
    // Gives the refused NaN a known value to leave in place, different from both clamped ends.
    image->SetFillAmount(0.5f);
    log::ScopedLogCapture capture;
    image->SetFillAmount(NAN);
    EXPECT_EQ(capture.Count(log::Level::Error, "NaN"), 1);
    EXPECT_EQ(image->fillAmount(), 0.5f);
}

TEST_F(ImageFillTest, SimpleImageIgnoresTheFillAndKeepsAspectWhenAsked) {
    image->imageType = ImageType::Simple;
    image->SetFillAmount(0.1f);
    // A fill of 0.1 would leave 8000 square units if it applied here; the full 80000 shows that it
    // doesn't.
    EXPECT_NEAR(MeshArea(Mesh()), 400 * 200, 1e-2f);
    auto square = std::make_shared<Texture>();
    square->width = square->height = 16;
    image->SetSprite(square);
    image->preserveAspect = true;
    // A square picture in 400x200 is limited by the height, so it is 200 wide and starts at (400 -
    // 200) / 2 = 100.
    Rect b = MeshBounds(Mesh());
    EXPECT_NEAR(b.width, 200, 1e-3f);
    EXPECT_NEAR(b.x, 100, 1e-3f) << "centred in the wider rectangle";
}

}  // namespace
}  // namespace tt::test
