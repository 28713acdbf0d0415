// The committed fire-type icons and aim-sign picture are what the generator draws today: a
// change to the drawing that was not regenerated (tt_icongen assets/sprites) shows here.
#include <gtest/gtest.h>

#include <string>

#include "platform/render/Texture.h"
#include "tools/icongen/FireIcons.h"

namespace tt::test {
namespace {

const std::string SPRITES = std::string(TT_TEST_DATA_DIR) + "/../../assets/sprites/";

TEST(FireIconsTest, CommittedPicturesMatchTheGenerator) {
    for (const icongen::IconPlan& plan : icongen::AllIcons()) {
        SCOPED_TRACE(plan.fileName);
        const auto committed = Texture::LoadFile(SPRITES + plan.fileName);
        ASSERT_TRUE(committed);
        const icongen::IconCanvas drawn = plan.draw(plan.size);
        ASSERT_EQ(committed->width, drawn.width());
        ASSERT_EQ(committed->height, drawn.height());
        const std::vector<uint8_t> bytes = drawn.Bytes();
        int differing = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            // The canvas is stored top row first, textures bottom row first.
            const size_t canvasRow = static_cast<size_t>(y) * static_cast<size_t>(drawn.width()) * 4;
            const size_t textureRow = static_cast<size_t>(drawn.height() - 1 - y) * static_cast<size_t>(drawn.width()) * 4;
            for (size_t i = 0; i < static_cast<size_t>(drawn.width()) * 4; ++i)
                differing += bytes[canvasRow + i] != committed->pixels[textureRow + i];
        }
        EXPECT_EQ(differing, 0);
    }
}

TEST(FireIconsTest, ShapesCoverTheirInsideAndLeaveTheirOutsideClear) {
    icongen::IconCanvas canvas(32, 32);
    canvas.Fill(icongen::shape::Circle({16, 16}, 8), {1, 0, 0, 1});
    EXPECT_FLOAT_EQ(canvas.At(16, 16).a, 1.0f);
    EXPECT_FLOAT_EQ(canvas.At(2, 2).a, 0.0f);
    const float edge = canvas.At(23, 15).a;  // the pixel the circle's edge passes through
    EXPECT_GT(edge, 0.0f);
    EXPECT_LT(edge, 1.0f) << "one pixel of soft edge";
    // A half-transparent layer over an opaque one keeps it opaque and mixes the colour.
    canvas.Fill(icongen::shape::Box({16, 16}, 4, 4), {0, 0, 1, 0.5f});
    const icongen::Rgba mixed = canvas.At(16, 16);
    EXPECT_FLOAT_EQ(mixed.a, 1.0f);
    EXPECT_NEAR(mixed.r, 0.5f, 1e-6f);
    EXPECT_NEAR(mixed.b, 0.5f, 1e-6f);
    // A triangle is inside whichever way round its corners are given.
    for (bool reversed : {false, true}) {
        icongen::IconCanvas tri(32, 32);
        const icongen::Point a{4, 4}, b{28, 4}, c{16, 28};
        tri.Fill(reversed ? icongen::shape::Triangle(a, c, b) : icongen::shape::Triangle(a, b, c), {1, 1, 1, 1});
        EXPECT_FLOAT_EQ(tri.At(16, 10).a, 1.0f) << reversed;
        EXPECT_FLOAT_EQ(tri.At(2, 16).a, 0.0f) << reversed;
    }
}

}  // namespace
}  // namespace tt::test
