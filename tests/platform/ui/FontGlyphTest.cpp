/*
 * Asks fonts for glyphs and checks which face they came from, their metrics and their bitmaps in
 * the atlas, then checks how a label places them on screen. A font holds a list of faces and takes
 * each character from the first that has it, so a face index counts within that font only. Glyphs
 * are cached per size and weight. The last test follows the whole path from canvas units through
 * the window scale to vertex positions in pixels.
 */
#include <gtest/gtest.h>

#include "UiTestScene.h"
#include "platform/core/Log.h"
#include "platform/ui/Font.h"

namespace tt::test {
namespace {

// Pixels of a glyph's bitmap in its atlas page with some coverage.
int InkedPixels(Font& font, const Glyph& g) {
    // A negative page means the glyph has no bitmap.
    if (g.page < 0) return 0;
    const Texture& page = *font.page(g.page);
    // Texture coordinates run from 0 to 1, so 0.25 on a page 512 wide is pixel 128. Rounding
    // removes the float error, which truncation could turn into a pixel too few.
    int x0 = static_cast<int>(std::lround(g.uvMin.x * static_cast<float>(page.width)));
    int y0 = static_cast<int>(std::lround(g.uvMin.y * static_cast<float>(page.height)));
    int inked = 0;
    // Four bytes per pixel, of which the last, alpha, holds the coverage. The cast makes the index
    // arithmetic run in size_t.
    for (int y = y0; y < y0 + g.height; ++y)
        for (int x = x0; x < x0 + g.width; ++x)
            inked += page.pixels[(static_cast<size_t>(y) * page.width + x) * 4 + 3] > 0;
    return inked;
}

TEST(FontGlyphTest, JapaneseGlyphsComeFromTheJapaneseFaceWithRealMetrics) {
    std::shared_ptr<Font> latin = Font::Default();
    ASSERT_EQ(latin->faceCount(), 2u) << "DejaVu Sans and VL Gothic must be installed";
    for (char32_t c : {U'あ', U'漢', U'ア'}) {
        const Glyph* g = latin->GetGlyph(c, 32, false);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->face, 1) << "taken from the fallback face";
        // Advance and size well above zero, together with enough ink, rule out an empty glyph.
        EXPECT_GT(g->advance, 20);
        EXPECT_GT(g->width, 10);
        EXPECT_GT(g->height, 10);
        EXPECT_GT(InkedPixels(*latin, *g), 20);
    }
    const Glyph* a = latin->GetGlyph(U'A', 32, false);
    EXPECT_EQ(a->face, 0);
    const Glyph* jp = Font::Japanese()->GetGlyph(U'あ', 32, false);
    // The same character is face 0 here, because this font has the Japanese face first.
    EXPECT_EQ(jp->face, 0);
    EXPECT_EQ(Font::Japanese()->GetGlyph(U'é', 32, false)->face, 0)
        << "VL Gothic has Latin-1 itself";
}

TEST(FontGlyphTest, JapaneseGlyphIsNotTheMissingGlyphBox) {
    std::shared_ptr<Font> font = Font::Default();
    // Has to exist before the lookup, which logs on the first request.
    log::ScopedLogCapture capture;
    const Glyph* box = font->GetGlyph(0x10FFFD, 32, false);  // no font has this private-use code
    const Glyph* a = font->GetGlyph(U'あ', 32, false);
    EXPECT_EQ(capture.Count(log::Level::Error, "U+10FFFD"), 1);
    // Glyph index 0 is the missing-glyph box by the font format's convention.
    EXPECT_EQ(box->index, 0u) << "the missing-glyph box of the first face";
    EXPECT_GT(box->width, 0) << "a visible stand-in";
    EXPECT_EQ(a->face, 1);
    EXPECT_NE(a->index, 0u);
    // Another size is another cache entry, so this lookup cannot be answered by the earlier one;
    // the error must still not be repeated.
    font->GetGlyph(0x10FFFD, 48, false);
    EXPECT_EQ(capture.Count(log::Level::Error, "U+10FFFD"), 1) << "reported once per character";
}

TEST(FontGlyphTest, GlyphsAreRasterisedAtEachSizeNotScaled) {
    std::shared_ptr<Font> font = Font::Default();
    const Glyph* small = font->GetGlyph(U'H', 24, false);
    const Glyph* large = font->GetGlyph(U'H', 72, false);
    // 72 is three times 24. The slack of 3 is for rounding to whole pixels at each size.
    EXPECT_NEAR(large->height, 3 * small->height, 3);
    EXPECT_NEAR(large->advance, 3 * small->advance, 3);
    EXPECT_NE(small->uvMin, large->uvMin) << "each size has its own bitmap";
    // The same pointer comes back although another glyph was added in between, so adding glyphs
    // does not move those already handed out.
    EXPECT_EQ(font->GetGlyph(U'H', 24, false), small) << "and is cached";
    FontMetrics m = font->Metrics(40);
    EXPECT_GT(m.ascender, 0);
    EXPECT_LT(m.descender, 0);
    // The descender is negative, so subtracting it adds the depth below the baseline: 37 - (-9) =
    // 46.
    EXPECT_NEAR(m.lineHeight, m.ascender - m.descender, 2);
}

TEST(FontGlyphTest, KerningTightensPairsWithinOneFace) {
    std::shared_ptr<Font> font = Font::Default();
    const Glyph* A = font->GetGlyph(U'A', 48, false);
    const Glyph* V = font->GetGlyph(U'V', 48, false);
    const Glyph* H = font->GetGlyph(U'H', 48, false);
    // A and V slope the same way and are drawn closer together, which is a negative offset.
    EXPECT_LT(font->Kerning(*A, *V, 48), 0);
    EXPECT_EQ(font->Kerning(*H, *H, 48), 0);
    const Glyph* jp = font->GetGlyph(U'あ', 48, false);
    EXPECT_EQ(font->Kerning(*A, *jp, 48), 0) << "no kerning across faces";
}

TEST(FontGlyphTest, BoldUsesTheBoldFileOrEmboldens) {
    std::shared_ptr<Font> font = Font::Default();
    const Glyph* regular = font->GetGlyph(U'H', 40, false);
    const Glyph* bold = font->GetGlyph(U'H', 40, true);
    EXPECT_TRUE(bold->boldFile);
    // Same character and size, so more inked pixels can only come from thicker strokes.
    EXPECT_GT(InkedPixels(*font, *bold), InkedPixels(*font, *regular));
    const Glyph* jpRegular = font->GetGlyph(U'あ', 40, false);
    const Glyph* jpBold = font->GetGlyph(U'あ', 40, true);
    // Without a bold file the strokes are thickened instead, which the ink count below confirms.
    EXPECT_FALSE(jpBold->boldFile) << "VL Gothic has no bold file";
    EXPECT_GT(InkedPixels(*font, *jpBold), InkedPixels(*font, *jpRegular));
}

TEST(FontGlyphTest, MissingFontFileFallsBackWithOneLine) {
    log::ScopedLogCapture capture;
    std::shared_ptr<Font> font = Font::LoadAsset("fonts/NoSuchFont.ttf");
    EXPECT_EQ(capture.Count(log::Level::Error, "NoSuchFont"), 1);
    // The very same object as the default font, not a second copy of it.
    EXPECT_EQ(font, Font::Default());
    const Glyph* g = font->GetGlyph(U'a', 20, false);
    EXPECT_GT(g->width, 0);
}

TEST(FontGlyphTest, FontFoundByFileNameGetsItsBoldSiblingAndTheOtherFaceBehindIt) {
    std::shared_ptr<Font> font = Font::LoadAsset("fonts/DejaVuSans.ttf");
    EXPECT_NE(font, Font::Default()) << "a font of its own";
    // The folder does not count, only the file name. The first pointer is still held here, which
    // keeps the shared font alive.
    EXPECT_EQ(Font::LoadAsset("DejaVuSans.ttf"), font) << "one font per file while it is held";
    EXPECT_EQ(font->faceCount(), 2u);
    EXPECT_TRUE(font->GetGlyph(U'B', 30, true)->boldFile);
    EXPECT_EQ(font->GetGlyph(U'あ', 30, false)->face, 1);
    std::shared_ptr<Font> jp = Font::LoadAsset(Font::JAPANESE_FILE);
    // Loaded by its own name, the Japanese face comes first and no fallback is needed.
    EXPECT_EQ(jp->GetGlyph(U'あ', 30, false)->face, 0);
}

// At the reference window size one canvas unit is one pixel: glyph quads must land on whole
// pixels and be exactly as big as their bitmaps, or text looks soft on a phone.
TEST(FontGlyphTest, LabelGlyphsLandOnWholePixelsAtTheirBitmapSize) {
    // Scales of 1, 0.5 and 1.333, the last of which gives fractional sizes.
    for (Vec2 window : {Vec2(1080, 1920), Vec2(540, 960), Vec2(1440, 2560)}) {
        UiTestScene ui(static_cast<int>(window.x), static_cast<int>(window.y));
        // An odd position and size, so the rectangle itself is not pixel-aligned.
        Text* label =
            ui.Element(nullptr, "Label", Centered({0.3f, 0.7f}, {601, 101}))->AddComponent<Text>();
        label->text = "Coins 1250 あいう";
        label->fontSize = 40;
        label->alignment = TextAnchor::MiddleCenter;
        ui.Frame();
        const DrawList2D& list = ui.list();
        ASSERT_EQ(list.commands.size(), 1u);
        float scale = window.x / 1080.0f;
        // 40 units become 40, 20 and 53 pixels; 53.33 is rounded, since glyphs are made at whole
        // sizes.
        int pixelSize = static_cast<int>(std::lround(40 * scale));
        const TextLayoutResult& laid = label->GetLayout(scale);
        // Four vertices per glyph, in the same order as the layout, which lets the loop pair them
        // by index.
        ASSERT_EQ(list.vertices.size(), laid.glyphs.size() * 4);
        for (size_t q = 0; q < laid.glyphs.size(); ++q) {
            Vec2 lo = list.vertices[q * 4].position, hi = list.vertices[q * 4 + 2].position;
            // A whole lower corner and a size equal to the bitmap's put the upper corner on whole
            // pixels too.
            EXPECT_EQ(lo, glm::round(lo)) << "glyph " << q << " at " << window.x;
            // The layout is in canvas units, so its size is multiplied by the scale to compare
            // with vertices in pixels.
            Vec2 bitmap = (laid.glyphs[q].max - laid.glyphs[q].min) * scale;
            EXPECT_NEAR((hi - lo).x, bitmap.x, 1e-3f);
            EXPECT_NEAR((hi - lo).y, bitmap.y, 1e-3f);
        }
        // C is the first letter of the text. Its height at the rounded pixel size must match the
        // first laid-out glyph, so it was not made at 40 and then stretched.
        const Glyph* h = label->resolvedFont().GetGlyph(U'C', pixelSize, false);
        EXPECT_NEAR(static_cast<float>(h->height),
                    (laid.glyphs[0].max.y - laid.glyphs[0].min.y) * scale, 1e-3f)
            << "rasterised at the shown size " << pixelSize;
    }
}

}  // namespace
}  // namespace tt::test
