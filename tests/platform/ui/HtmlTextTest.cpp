/*
 * Converts page bytes into styled paragraphs and checks the text, the style flags and the
 * decoding. Bytes are first decoded to UTF-8 by the declared or assumed encoding; HTML is then
 * split into paragraphs of runs, and plain text into one paragraph per line. Tests compare either
 * single paragraphs and runs or the joined plain text. Malformed input must still give valid
 * UTF-8.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/HtmlText.h"
#include "platform/ui/Utf8.h"

namespace tt::test {
namespace {

// Fixes the type to HTML. The charset plays the part of the one named in the response header.
StyledText Html(const std::string& body, const std::string& charset = {}) {
    return HtmlText::Convert(body, "text/html", charset);
}

// Only the count of bad sequences matters; the decoded text is dropped.
bool ValidUtf8(const std::string& s) {
    int bad = 0;
    DecodeUtf8(s, &bad);
    return bad == 0;
}

TEST(HtmlPageTextTest, BlocksBecomeParagraphsWithTheirStyle) {
    const StyledText t = Html(
        "<html><head><title>Not shown</title></head><body>"
        "<h1>Privacy</h1><p>We keep <b>nothing</b> and <i>share</i> <a href='x'>less</a>.</p>"
        "<ul><li>one</li><li>two<ul><li>deep</li></ul></li></ul>"
        "<pre>  a  b\n c</pre><p>x&amp;y &lt;z&gt; &copy;</p></body></html>");
    // Heading, paragraph, three list items, pre and the last paragraph make 7. The nested item is
    // a paragraph of its own, and the title in the head is not counted.
    ASSERT_EQ(t.paragraphs.size(), 7u) << t.PlainText();
    EXPECT_EQ(t.paragraphs[0].heading, 1);
    EXPECT_EQ(t.paragraphs[0].Text(), "Privacy");

    const StyledParagraph& p = t.paragraphs[1];
    EXPECT_EQ(p.heading, 0);
    EXPECT_EQ(p.Text(), "We keep nothing and share less.");
    // Each change of style starts a run: "We keep ", "nothing", " and ", "share", " ", "less",
    // ".". So the styled ones are 1, 3 and 5, and the closing full stop is outside the link.
    ASSERT_EQ(p.runs.size(), 7u);
    EXPECT_TRUE(p.runs[1].bold);
    EXPECT_EQ(p.runs[1].text, "nothing");
    EXPECT_TRUE(p.runs[3].italic);
    EXPECT_TRUE(p.runs[5].link);
    EXPECT_FALSE(p.runs[6].link);

    EXPECT_TRUE(t.paragraphs[2].bullet);
    EXPECT_EQ(t.paragraphs[2].listDepth, 1);
    EXPECT_EQ(t.paragraphs[3].Text(), "two");
    EXPECT_EQ(t.paragraphs[4].Text(), "deep");
    EXPECT_EQ(t.paragraphs[4].listDepth, 2);

    EXPECT_TRUE(t.paragraphs[5].pre);
    // Double spaces and the line break survive in pre.
    EXPECT_EQ(t.paragraphs[5].Text(), "  a  b\n c");
    EXPECT_EQ(t.paragraphs[6].Text(), "x&y <z> \u00a9");
}

TEST(HtmlPageTextTest, WhitespaceCollapsesOutsidePre) {
    const StyledText t = Html("<p>\n   many \t\r\n spaces  <b> here </b>  end \n</p><div>a<br>b</div>");
    ASSERT_EQ(t.paragraphs.size(), 3u);
    // White space on both sides of a tag collapses to one space as well, and none is left at the
    // paragraph's ends.
    EXPECT_EQ(t.paragraphs[0].Text(), "many spaces here end");
    // A line break starts a new paragraph, so the div gives two.
    EXPECT_EQ(t.paragraphs[1].Text(), "a");
    EXPECT_EQ(t.paragraphs[2].Text(), "b");
    // A no-break space is text, not layout whitespace.
    EXPECT_EQ(Html("<p>a&nbsp;&nbsp;b</p>").PlainText(), "a\u00a0\u00a0b");
}

TEST(HtmlPageTextTest, PageMachineryNeverShows) {
    const StyledText t = Html(
        "<head><style>p{color:red}</style><script>alert('head')</script></head><body>"
        "<script>document.write('body script')</script><style>.x{}</style>"
        "<template><p>template</p></template><iframe src='x'>frame</iframe>"
        "<object>object</object><embed src='y'><svg><text>vector</text></svg>"
        "<form><input value='field'><button>Press</button><select><option>opt</option></select>"
        "<textarea>area</textarea><label>Label kept</label></form>"
        "<noscript>Enable scripts</noscript><img src='a.png' alt='a logo'><img src='b.png'></body>");
    const std::string text = t.PlainText();
    // Each word sits in one kind of hidden element or attribute and occurs in none of the kept
    // texts, so a hit names what leaked. The search is case-sensitive.
    for (const char* hidden : {"color", "alert", "body script", ".x", "template", "frame", "object",
                               "vector", "field", "Press", "opt", "area"})
        EXPECT_EQ(text.find(hidden), std::string::npos) << hidden << " shown in: " << text;
    EXPECT_NE(text.find("Label kept"), std::string::npos) << text;
    // No scripts run here, so the noscript text is what the reader should get.
    EXPECT_NE(text.find("Enable scripts"), std::string::npos) << text;
    EXPECT_NE(text.find("[a logo]"), std::string::npos) << text;
}

TEST(HtmlPageTextTest, APageBuiltByScriptHasNoVisibleText) {
    const StyledText t = Html("<html><head><script src='app.js'></script></head><body>\n <div id='root'> </div>"
                              "<script>render()</script></body></html>");
    // White space alone does not count as visible. The check after it shows that the answer is not
    // simply always false.
    EXPECT_FALSE(t.HasVisibleText()) << t.PlainText();
    EXPECT_TRUE(Html("<p>x</p>").HasVisibleText());
}

// The bytes are as they arrive in the page's encoding, while the expected text is UTF-8.
struct EncodingRow {
    const char* name;
    std::string bytes;
    std::string charset;
    std::string expected;
};

TEST(HtmlPageTextTest, TheEncodingComesFromTheHeaderThenTheMetaThenUtf8) {
    const EncodingRow rows[] = {
        {"header ISO-8859-1", "<p>caf\xE9 na\xEFve</p>", "iso-8859-1", "caf\u00e9 na\u00efve"},
        {"header wins over meta", "<meta charset='shift_jis'><p>caf\xE9</p>", "iso-8859-1", "caf\u00e9"},
        {"meta Shift_JIS",
         "<html><head><meta http-equiv='Content-Type' content='text/html; charset=Shift_JIS'></head>"
         "<body><p>\x93\xfa\x96\x7b\x8c\xea</p></body></html>",
         "", "\u65e5\u672c\u8a9e"},
        {"meta charset attribute", "<head><meta charset=\"Shift_JIS\"></head><p>\x82\xa0</p>", "", "\u3042"},
        {"undeclared UTF-8 Japanese", "<p>\xE3\x83\x97\xE3\x83\xA9\xE3\x82\xA4\xE3\x83\x90\xE3\x82\xB7\xE3\x83\xBC</p>",
         "", "\u30d7\u30e9\u30a4\u30d0\u30b7\u30fc"},
        {"unknown header charset falls back", "<p>plain</p>", "x-no-such-charset", "plain"},
    };
    // The row's name is added to the failure message, as all rows share one check.
    for (const EncodingRow& r : rows) {
        const StyledText t = Html(r.bytes, r.charset);
        EXPECT_EQ(t.PlainText(), r.expected) << r.name;
    }
}

TEST(HtmlPageTextTest, BrokenBinaryOrHostileInputGivesValidUtf8) {
    std::string binary;
    // 131 is odd, so the pattern passes through all 256 byte values before it repeats, 16 times in
    // 4096 bytes.
    for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 131 + 7) & 0xFF);
    const std::string cases[] = {
        binary,
        "<p>cut \xE3\x83 sequence \xFF\xFE and \xC0\xAF overlong</p>",
        "<p><b><i>unclosed <a href='x'>link <li>item <table><td>cell",
        "</p></div></b>stray closers<<<>>>&&&;&#xD800;&#0;&#99999999;",
        std::string("<p>nul\0byte</p>", 15),
    };
    // Besides the bytes there are character references that have no valid UTF-8 form: 0xD800 is a
    // lone surrogate and 99999999 lies beyond U+10FFFF.
    for (const std::string& c : cases) {
        const StyledText t = Html(c);
        EXPECT_TRUE(ValidUtf8(t.PlainText()));
    }
    // Unclosed tags must not swallow the text that follows them.
    EXPECT_NE(Html(cases[2]).PlainText().find("cell"), std::string::npos);
}

TEST(HtmlPageTextTest, DeepNestingIsBoundedAndKeepsTheTextAboveTheLimit) {
    std::string page = "<p>top</p>";
    // Two elements per round make 200,000 levels, so handling each level by recursion would
    // exhaust the stack. Only the text before the nesting is checked.
    for (int i = 0; i < 100000; ++i) page += "<div><b>";
    page += "bottom";
    const StyledText t = Html(page);
    ASSERT_FALSE(t.paragraphs.empty());
    EXPECT_EQ(t.paragraphs[0].Text(), "top");
}

TEST(HtmlPageTextTest, TextThatLooksLikeLabelMarkupStaysLiteral) {
    const StyledText t = Html("<p>&lt;color=red&gt;forged&lt;/color&gt; &lt;b&gt;x&lt;/b&gt; &lt;size=400&gt;</p>");
    // The references are decoded once and the result is not parsed again, so the tags stay as
    // characters and no run turns bold.
    EXPECT_EQ(t.PlainText(), "<color=red>forged</color> <b>x</b> <size=400>");
    for (const StyledRun& r : t.paragraphs[0].runs) EXPECT_FALSE(r.bold);
}

TEST(HtmlPageTextTest, PlainTextIsOneParagraphPerLine) {
    const StyledText t = HtmlText::Convert("first line\r\n  indented <b>\n\nlast", "text/plain", "");
    // The CR LF pair is one break, and the empty line counts as a paragraph without runs.
    ASSERT_EQ(t.paragraphs.size(), 4u);
    EXPECT_EQ(t.paragraphs[0].Text(), "first line");
    EXPECT_EQ(t.paragraphs[1].Text(), "  indented <b>");
    EXPECT_TRUE(t.paragraphs[2].runs.empty());
    EXPECT_EQ(t.paragraphs[3].Text(), "last");
    EXPECT_EQ(HtmlText::Convert("caf\xE9", "text/plain", "iso-8859-1").PlainText(), "caf\u00e9");
    // 0xFF never occurs in UTF-8, and 0xC3 opens a two-byte character that the end of the text
    // cuts off.
    EXPECT_TRUE(ValidUtf8(HtmlText::Convert("bad \xFF\xC3", "text/plain", "").PlainText()));
}

TEST(HtmlPageTextTest, TypesAndSniffing) {
    EXPECT_TRUE(HtmlText::IsShownType("text/html"));
    EXPECT_TRUE(HtmlText::IsShownType("application/xhtml+xml"));
    EXPECT_TRUE(HtmlText::IsShownType("text/plain"));
    EXPECT_FALSE(HtmlText::IsShownType("image/png"));
    EXPECT_FALSE(HtmlText::IsShownType("application/json"));
    // The byte order mark and leading white space are skipped before looking for markup.
    EXPECT_EQ(HtmlText::SniffType("\xEF\xBB\xBF  \n<!doctype html>"), "text/html");
    // A tag after ordinary text is not enough to call it HTML.
    EXPECT_EQ(HtmlText::SniffType("hello <b>"), "text/plain");
    EXPECT_EQ(HtmlText::Convert("<p>sniffed</p>", "", "").PlainText(), "sniffed");
    // A type that is not shown gives no visible text, even though the bytes contain letters.
    EXPECT_FALSE(HtmlText::Convert("\x89PNG\r\n", "image/png", "").HasVisibleText());
}

}  // namespace
}  // namespace tt::test
