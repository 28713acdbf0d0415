/*
 * Checks how text is broken into lines, aligned, kerned, truncated and sized. Most tests call Lay,
 * which decodes UTF-8 and runs the layout with the default font in a rectangle made by Box, then
 * measure the returned glyph boxes. The last two go through a label component in a scene, to cover
 * error logging, reuse of a finished layout and preferred sizes.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "UiTestScene.h"
#include "platform/core/Log.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Utf8.h"

namespace tt::test {
namespace {

TextLayoutResult Lay(std::string_view text, TextLayoutSettings s) {
    TextLayoutResult out;
    TextLayout::Build(*Font::Default(), DecodeUtf8(text), s, out);
    return out;
}

// The rectangle is centred on the origin with y pointing up: Box(400, 200) spans x -200 to 200 and
// y -100 to 100. The font size is fixed at 32, which the numbers in the tests depend on.
TextLayoutSettings Box(float width, float height, TextAnchor alignment = TextAnchor::UpperLeft) {
    TextLayoutSettings s;
    s.fontSize = 32;
    s.alignment = alignment;
    s.bounds = {-width / 2, -height / 2, width, height};
    return s;
}

// These extremes describe the ink, not the advance widths. With no glyphs the result stays
// infinite, so callers need text that leaves at least one glyph.
float MinX(const TextLayoutResult& r) {
    float v = INFINITY;
    for (const LaidGlyph& g : r.glyphs) v = std::min(v, g.min.x);
    return v;
}
float MaxX(const TextLayoutResult& r) {
    float v = -INFINITY;
    for (const LaidGlyph& g : r.glyphs) v = std::max(v, g.max.x);
    return v;
}
float MaxY(const TextLayoutResult& r) {
    float v = -INFINITY;
    for (const LaidGlyph& g : r.glyphs) v = std::max(v, g.max.y);
    return v;
}

TEST(TextLayoutTest, WrapsAtWordsWithinTheWidth) {
    const std::string text = "The quick brown fox jumps over the lazy dog again and again";
    for (float width : {200.0f, 300.0f, 500.0f}) {
        TextLayoutResult r = Lay(text, Box(width, 1000));
        EXPECT_GT(r.lineCount, 1) << width;
        EXPECT_LE(r.size.x, width) << width;
        EXPECT_LE(MaxX(r), width / 2 + 3) << "ink may only overhang by a bearing";
        // Spaces produce no glyphs. The text is plain ASCII, so counting bytes counts characters.
        size_t inked = static_cast<size_t>(
            std::count_if(text.begin(), text.end(), [](char c) { return c != ' '; }));
        EXPECT_EQ(r.glyphs.size(), inked) << "no letter lost at a break";
    }
    // The same text and box with wrapping off: a width above 600 shows that the 200-wide box no
    // longer limits the line.
    TextLayoutResult unwrapped = Lay(text, [] {
        TextLayoutSettings s = Box(200, 1000);
        s.wrap = false;
        return s;
    }());
    EXPECT_EQ(unwrapped.lineCount, 1);
    EXPECT_GT(unwrapped.size.x, 600.0f);
}

TEST(TextLayoutTest, LongWordBreaksBetweenLettersAndJapaneseBetweenCharacters) {
    TextLayoutResult word = Lay("Supercalifragilisticexpialidocious", Box(150, 1000));
    EXPECT_GT(word.lineCount, 2);
    EXPECT_LE(word.size.x, 150.0f);
    // There is no space in this text, so the breaks must fall between characters.
    TextLayoutResult jp = Lay("あいうえおかきくけこさしすせそ", Box(150, 1000));
    EXPECT_GE(jp.lineCount, 3);
    EXPECT_LE(jp.size.x, 150.0f);
}

TEST(TextLayoutTest, ClosingMarksDoNotStartALine) {
    // Four characters fit a line; the fifth is a full stop, which must stay with "え".
    const Glyph* g = Font::Default()->GetGlyph(U'あ', 32, false);
    // Room for four characters and 2 units to spare, measured from the font so that the test does
    // not depend on its exact advance.
    float four = static_cast<float>(4 * g->advance);
    TextLayoutResult r = Lay("あいうえ。かき", Box(four + 2, 1000));
    ASSERT_EQ(r.lineCount, 2);
    // The first line carries three characters and the second starts with "え。": lines are
    // told apart by height (the second sits a line, about 37 units, lower).
    auto centreY = [](const LaidGlyph& laid) { return (laid.min.y + laid.max.y) / 2; };
    // With y up, the highest glyph centre belongs to the first line. The cut 18 units below it is
    // about half a line.
    float firstLine = -INFINITY;
    for (const LaidGlyph& laid : r.glyphs) firstLine = std::max(firstLine, centreY(laid));
    int onSecond = 0;
    for (const LaidGlyph& laid : r.glyphs) onSecond += centreY(laid) < firstLine - 18;
    // The second line holds "え。かき". Breaking strictly after four characters would leave three
    // there, with the full stop in front.
    EXPECT_EQ(onSecond, 4);
}

TEST(TextLayoutTest, AlignmentPlacesLinesInTheBox) {
    TextLayoutResult left = Lay("Hi", Box(400, 200, TextAnchor::UpperLeft));
    TextLayoutResult centre = Lay("Hi", Box(400, 200, TextAnchor::MiddleCenter));
    TextLayoutResult right = Lay("Hi", Box(400, 200, TextAnchor::LowerRight));
    // The tolerance allows for side bearings, as ink rarely starts exactly at the pen position.
    EXPECT_NEAR(MinX(left), -200, 4);
    EXPECT_NEAR((MinX(centre) + MaxX(centre)) / 2, 0, 3);
    EXPECT_NEAR(MaxX(right), 200, 4);
    EXPECT_GT(MaxY(left), MaxY(centre));
    EXPECT_GT(MaxY(centre), MaxY(right));
    EXPECT_LE(MaxY(left), 100.0f);
}

TEST(TextLayoutTest, KerningTightensLaidOutPairs) {
    std::shared_ptr<Font> font = Font::Default();
    // The sum of both advances is the width without kerning, so "AV" must come out narrower. "HH"
    // must match its sum exactly, which shows that the difference comes from the pair.
    int apart = font->GetGlyph(U'A', 32, false)->advance + font->GetGlyph(U'V', 32, false)->advance;
    TextLayoutSettings s = Box(400, 100);
    s.wrap = false;
    TextLayoutResult pair = Lay("AV", s);
    ASSERT_EQ(pair.glyphs.size(), 2u);
    EXPECT_LT(pair.size.x, static_cast<float>(apart));
    EXPECT_EQ(Lay("HH", s).size.x,
              static_cast<float>(2 * font->GetGlyph(U'H', 32, false)->advance));
}

TEST(TextLayoutTest, TruncationDropsLinesThatDoNotFit) {
    const std::string three = "one\ntwo\nthree";
    TextLayoutSettings s = Box(400, 80);
    // At about 37 units a line, two lines take 74 and a third would need 111.
    EXPECT_EQ(Lay(three, s).lineCount, 2) << "two 32-unit lines fit in 80";
    s.truncate = false;
    EXPECT_EQ(Lay(three, s).lineCount, 3);
    EXPECT_EQ(Lay("a\n\nb", Box(400, 1000)).lineCount, 3) << "an empty line counts";
    EXPECT_EQ(Lay("x", Box(400, 5)).lineCount, 0) << "not even one line fits";
}

TEST(TextLayoutTest, SizeTagsChangeLineHeightAndGlyphSize) {
    TextLayoutResult plain = Lay("A\nA", Box(400, 1000));
    TextLayoutResult big = Lay("<size=64>A</size>\nA", Box(400, 1000));
    // The gain comes from the first line alone; the second keeps the default size.
    EXPECT_GT(big.size.y, plain.size.y + 25);
    float tallest = 0;
    for (const LaidGlyph& g : big.glyphs) tallest = std::max(tallest, g.max.y - g.min.y);
    EXPECT_GT(tallest, 40.0f);
}

TEST(TextLayoutTest, LabelWithBrokenUtf8ShowsReplacementsAndLogsOnce) {
    UiTestScene ui;
    Text* label = ui.Element(nullptr, "Label", Centered({0, 0}, {400, 100}))->AddComponent<Text>();
    // The byte \xFF cannot occur in UTF-8. It becomes one replacement glyph, which with "o", "k"
    // and "!" makes the four counted below.
    label->text = "ok\xFF!";
    log::ScopedLogCapture capture;
    ui.Frame(3);
    EXPECT_EQ(capture.Count(log::Level::Error, "not valid UTF-8"), 1)
        << "laid out once, not every frame";
    EXPECT_EQ(label->GetLayout(1.0f).glyphs.size(), 4u);
}

TEST(TextLayoutTest, PreferredSizeIgnoresTheRectangle) {
    UiTestScene ui;
    Text* label = ui.Element(nullptr, "Label", Centered({0, 0}, {50, 20}))->AddComponent<Text>();
    label->text = "A fairly long label";
    // The rectangle is only 50 by 20, so both results must exceed it.
    EXPECT_GT(label->preferredWidth(), 200.0f);
    EXPECT_GT(label->preferredHeight(), 30.0f);
}

}  // namespace
}  // namespace tt::test
