/*
 * Checks how label markup becomes styled runs of text, how colours are read and how UTF-8 is
 * decoded. Most tests pass a string through decoding and then the parser, and flatten the runs
 * into spans that are easy to write in a table and to print. One test goes further and draws a
 * label, reading the colours from the vertices. The common rule is that damaged input isn't lost:
 * bad tags stay visible as text, and bad bytes turn into replacement characters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "UiTestScene.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Utf8.h"

namespace tt::test {
namespace {

struct Span {
    // The defaults stand for no style, so the tables name only what a tag changes.
    Span(std::string t, std::string c = "", int s = 0, bool b = false)
        : text(std::move(t)), color(std::move(c)), size(s), bold(b) {}
    std::string text;
    std::string color;  // "" = the label's own; else #rrggbbaa
    int size = 0;
    bool bold = false;
    friend bool operator==(const Span&, const Span&) = default;
};

// Rounds rather than truncates, so a byte that was divided by 255 comes back as the same byte.
// Nine characters and the terminator fit in the buffer.
std::string Hex(const Color& c) {
    auto byte = [](float v) { return static_cast<int>(std::lround(v * 255)); };
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
    return buf;
}

// Anything outside ASCII becomes '?', so spans can't tell two such characters apart. The markup
// tables use ASCII only.
std::string Narrow(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// Decoding comes first because the parser works on whole code points, not bytes.
std::vector<Span> Parse(const std::string& text, bool markup = true) {
    std::vector<Span> out;
    for (const TextRun& r : RichText::Parse(DecodeUtf8(text), markup))
        out.push_back({Narrow(r.text), r.style.hasColor ? Hex(r.style.color) : "", r.style.size,
                       r.style.bold});
    return out;
}

// Lets a failed comparison print the spans in readable form.
std::ostream& operator<<(std::ostream& o, const Span& r) {
    return o << "{\"" << r.text << "\" " << (r.color.empty() ? "-" : r.color) << " " << r.size
             << (r.bold ? " b" : "") << "}";
}

// Closing a tag restores the style around it, so text after an inner blue is red again. A closing
// tag with nothing open stays as text. Sizes above the maximum are capped, while zero, negative or
// non-numeric sizes leave the whole tag visible.
TEST(RichTextTest, TagTable) {
    struct Case {
        const char* input;
        std::vector<Span> runs;
    } cases[] = {
        {"plain", {{"plain"}}},
        {"a<color=#ff0000>red</color>b", {{"a"}, {"red", "#ff0000ff"}, {"b"}}},
        {"<color=#00ff0080>half</color>", {{"half", "#00ff0080"}}},
        {"<color=yellow>Y</color>", {{"Y", "#ffff00ff"}}},
        {"<color=\"blue\">q</color>", {{"q", "#0000ffff"}}},
        {"<size=40>big</size>x", {{"big", "", 40}, {"x"}}},
        {"<b>bold</b>", {{"bold", "", 0, true}}},
        {"<b><color=red><size=20>all</size></color></b>", {{"all", "#ff0000ff", 20, true}}},
        {"<color=red>r<color=blue>b</color>r</color>",
         {{"r", "#ff0000ff"}, {"b", "#0000ffff"}, {"r", "#ff0000ff"}}},
        {"<B>case</B>", {{"case", "", 0, true}}},
        {"<b>open to the end", {{"open to the end", "", 0, true}}},
        {"<size=99999>huge", {{"huge", "", RichText::MAX_SIZE}}},
        // Malformed or unknown: drawn as they are.
        {"<i>x</i>", {{"<i>x</i>"}}},
        {"a</b>", {{"a</b>"}}},
        {"</color>z", {{"</color>z"}}},
        {"<color=#ff00>c", {{"<color=#ff00>c"}}},
        {"<color=#gg0000>c", {{"<color=#gg0000>c"}}},
        {"<color=nope>c", {{"<color=nope>c"}}},
        {"<size=abc>s", {{"<size=abc>s"}}},
        {"<size=0>s", {{"<size=0>s"}}},
        {"<size=-3>s", {{"<size=-3>s"}}},
        {"a < b > c", {{"a < b > c"}}},
        {"<<b>x", {{"<"}, {"x", "", 0, true}}},
        {"tail<", {{"tail<"}}},
        {"<b", {{"<b"}}},
        {"1 <3 you", {{"1 <3 you"}}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Parse(c.input), c.runs) << c.input;
}

TEST(RichTextTest, TagColourReplacesTheLabelColourButKeepsItsAlpha) {
    UiTestScene ui;
    Text* label = ui.Element(nullptr, "Coins", Centered({0, 0}, {400, 80}))->AddComponent<Text>();
    label->text = "a<color=#ff0000>b</color>";
    label->color = {1, 1, 1, 0.5f};  // half faded, as a blinking label is
    ui.Frame();
    const auto& v = ui.list().vertices;
    // Two glyphs with four vertices each: the tags themselves draw nothing. Vertex 4 is therefore
    // the first one of the red letter.
    ASSERT_EQ(v.size(), 8u);
    EXPECT_EQ(v[0].color, (Color{1, 1, 1, 0.5f}));
    EXPECT_EQ(v[4].color, (Color{1, 0, 0, 0.5f}));
}

TEST(RichTextTest, MarkupOffKeepsTagsAsText) {
    EXPECT_EQ(Parse("<b>x</b>", false), (std::vector<Span>{{"<b>x</b>"}}));
}

// Only the <b> in the middle is complete, so it alone splits the text. Both halves are 20000
// characters long, the second being 2000 copies of the ten in "<color=red", and each must come out
// as one run.
TEST(RichTextTest, RunsOfUnfinishedTagsAreText) {
    std::string text(20000, '<');
    text += "<b>";
    for (int i = 0; i < 2000; ++i) text += "<color=red";
    std::vector<Span> runs = Parse(text);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text.size(), 20000u);
    EXPECT_EQ(runs[1].text.size(), 2000u * 10u) << "unfinished tags stay text";
    EXPECT_TRUE(runs[1].bold);
}

TEST(RichTextTest, ColorValues) {
    Color c;
    EXPECT_TRUE(RichText::ParseColor(U"#336699", c));
    EXPECT_EQ(Hex(c), "#336699ff");
    EXPECT_TRUE(RichText::ParseColor(U"RED", c));
    EXPECT_EQ(Hex(c), "#ff0000ff");
    // Wrong digit counts, a letter that isn't hexadecimal and a name with one letter too many are
    // all refused.
    for (std::u32string_view bad : {U"", U"#", U"#12345", U"#1234567", U"#12345g", U"redd"})
        EXPECT_FALSE(RichText::ParseColor(bad, c)) << Narrow(std::u32string(bad));
}

TEST(RichTextTest, Utf8Decoding) {
    // Starts at -1 so that a result of 0 shows the decoder wrote the count.
    int bad = -1;
    EXPECT_EQ(DecodeUtf8("a\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80", &bad),
              (std::u32string{U'a', 0xE9, 0x3042, 0x1F600}));
    EXPECT_EQ(bad, 0);
    // Some literals are split in two because a hex escape takes as many hex digits as follow, and
    // the letter a would be read as part of it.
    struct Case {
        const char* bytes;
        std::u32string expected;
    } cases[] = {
        {"\xFF"
         "a",
         {0xFFFD, U'a'}},  // not a lead byte
        {"\xE3\x81"
         "a",
         {0xFFFD, 0xFFFD, U'a'}},                                // cut short: each byte replaced
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},                          // overlong '/'
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},              // a surrogate
        {"\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},  // past U+10FFFF
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeUtf8(c.bytes, &bad), c.expected) << c.bytes;
        // Each expected character is a replacement except a final 'a', so the cut-short case
        // yields three characters and a count of 2. The count belongs to one call and doesn't add
        // up over the loop.
        EXPECT_EQ(bad, static_cast<int>(c.expected.size()) - (c.expected.back() == U'a' ? 1 : 0));
    }
}

}  // namespace
}  // namespace tt::test
