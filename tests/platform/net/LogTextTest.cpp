/*
 * Checks that LogEscape and LogExcerpt turn outside text into one line of well-formed UTF-8
 * without control bytes, within a byte limit. Two helpers judge the output on their own, without
 * the code under test, so table cases are held both to an exact text and to the general rules. The
 * tests go from escaping, through cuts at exact byte counts, to the excerpt of a very large page.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/net/LogText.h"

namespace tt {
namespace {

/// True when `s` is well-formed UTF-8 (no overlongs, surrogates or values past U+10FFFF).
bool IsValidUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits give the length: 0xe3 shifted right by 4 is 0xe, so 3 bytes. A
        // continuation byte in this place matches no case and gives 0.
        size_t n = b < 0x80           ? 1
                   : (b >> 5) == 0x6  ? 2
                   : (b >> 4) == 0xe  ? 3
                   : (b >> 3) == 0x1e ? 4
                                      : 0;
        if (n == 0 || i + n > s.size()) return false;
        // The mask keeps the lead byte's payload: 0x0f for three bytes. "あ" is e3 81 82, so `c`
        // goes 0x3, 0xc1, 0x3042.
        uint32_t c = n == 1 ? b : b & (0x7fu >> n);
        for (size_t k = 1; k < n; ++k) {
            auto cb = static_cast<unsigned char>(s[i + k]);
            if ((cb & 0xc0) != 0x80) return false;
            c = (c << 6) | (cb & 0x3fu);
        }
        // The smallest value that needs this length. c0 af decodes to 0x2f, below 0x80, and so
        // counts as overlong.
        uint32_t min = n == 1 ? 0 : n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
        if (c < min || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) return false;
        i += n;
    }
    return true;
}

// Bytes from 0x80 up pass, since they are parts of multi-byte characters. An encoded C1 control
// therefore isn't caught here, only by the exact text in the table.
bool HasControlBytes(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

TEST(LogTextTest, OutsideTextCannotForgeLinesOrDriveTheTerminal) {
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    // Some literals are split because a hex escape takes in each hex digit that follows: "\x80b"
    // would be read as one number. The NUL case passes its length, or the string would end at the
    // NUL.
    const Case cases[] = {
        {"newline forging a second line", "ok\n[12:00:00] [error] forged",
         "ok\\n[12:00:00] [error] forged"},
        {"carriage return overwriting the line", "a\rb", "a\\rb"},
        {"terminal escape", "\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
        {"backslash, so escapes stay unambiguous", "C:\\n", "C:\\\\n"},
        {"tab and DEL", "a\tb\x7f", "a\\tb\\x7f"},
        {"NUL", std::string("a\0b", 3), "a\\x00b"},
        {"C1 control (a CSI on some terminals)",
         "a\xc2\x9b"
         "2J",
         "a\\u009b2J"},
        {"Unicode line separator",
         "a\xe2\x80\xa8"
         "b",
         "a\\u2028b"},
        {"stray continuation byte",
         "a\x80"
         "b",
         "a\\x80b"},
        {"truncated sequence", "a\xe3\x81", "a\\xe3\\x81"},
        {"overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
        {"encoded surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"Japanese and emoji kept", "プライバシー 🙂", "プライバシー 🙂"},
    };
    for (const Case& c : cases) {
        std::string out = LogEscape(c.in);
        EXPECT_EQ(out, c.out) << c.name;
        EXPECT_FALSE(HasControlBytes(out)) << c.name;
        EXPECT_TRUE(IsValidUtf8(out)) << c.name;
    }
}

TEST(LogTextTest, CutNeverSplitsACharacterOrAnEscape) {
    // "ああ" is 6 bytes; "\n" becomes 2.
    struct Case {
        std::string in;
        size_t max;
        std::string out;
    };
    // In "ab\ncd" the escape fills bytes 3 and 4, so a limit of 3 drops it whole. "\x1b" becomes
    // four bytes and needs 5 after the "a". The emoji takes four, so 3 leaves nothing, and the "x"
    // behind it isn't taken in its place.
    const Case cases[] = {
        {"ああ", 5, "あ"}, {"ああ", 6, "ああ"},    {"ab\ncd", 3, "ab"}, {"ab\ncd", 4, "ab\\n"},
        {"a\x1b", 4, "a"}, {"a\x1b", 5, "a\\x1b"}, {"🙂x", 3, ""},
    };
    for (const Case& c : cases) {
        std::string out = LogEscape(c.in, c.max);
        EXPECT_EQ(out, c.out) << "max " << c.max;
        EXPECT_LE(out.size(), c.max);
    }
}

TEST(LogTextTest, ExcerptOfAHugePageIsBoundedAndGivesTheFullSize) {
    std::string page;
    // Each seventh piece, the first included, holds a newline and a terminal escape; the others
    // are 9 bytes of Japanese. The page comes to 428571 bytes.
    for (int i = 0; i < 50000; ++i) page += i % 7 ? "ページ" : "\n\x1b[31m";
    std::string line = LogExcerpt(page);
    std::string suffix = " (" + std::to_string(page.size()) + " bytes)";
    // Fatal, because the subtractions below would wrap around for a shorter line.
    ASSERT_GE(line.size(), suffix.size());
    EXPECT_EQ(line.substr(line.size() - suffix.size()), suffix);
    EXPECT_LE(line.size() - suffix.size(), LOG_TEXT_MAX_BYTES);
    // A cut at a whole character or escape may stop a little short of the bound, hence the margin.
    EXPECT_GT(line.size() - suffix.size(), LOG_TEXT_MAX_BYTES - 16) << "filled up to the bound";
    EXPECT_FALSE(HasControlBytes(line));
    EXPECT_TRUE(IsValidUtf8(line));
}

}  // namespace
}  // namespace tt
