#pragma once
// A downloaded page turned into paragraphs of styled runs, for a view that lays them out
// itself. Pure: bytes in, text out; no script runs, nothing is fetched, nothing is followed.
// Any input (broken markup, binary bytes, an unknown charset, deep nesting) gives valid UTF-8.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tt {

struct StyledRun {
    std::string text;  ///< UTF-8; inside a pre paragraph '\n' breaks the line
    bool bold = false;
    bool italic = false;
    /// Styled as a link; the target is not kept, nothing can follow it.
    bool link = false;
    friend bool operator==(const StyledRun&, const StyledRun&) = default;
};

struct StyledParagraph {
    std::vector<StyledRun> runs;
    /// 1 to 6 for a heading, 0 for body text.
    int heading = 0;
    /// Nesting of the lists this paragraph sits in, 0 outside any.
    int listDepth = 0;
    /// The first paragraph of a list item: drawn with a bullet.
    bool bullet = false;
    /// Preformatted: whitespace kept, lines broken only where the text breaks them.
    bool pre = false;

    /// The runs' text joined.
    std::string Text() const;
};

struct StyledText {
    std::vector<StyledParagraph> paragraphs;

    /// Whether anything but whitespace would show (a page built by script has nothing).
    bool HasVisibleText() const;
    /// Paragraphs joined by '\n'.
    std::string PlainText() const;
};

class HtmlText {
public:
    /// text/html, application/xhtml+xml and text/plain; an empty type counts as HTML when the
    /// body starts with '<'.
    static bool IsShownType(std::string_view contentType);
    /// Converts `bytes` of `contentType` (lower case, no parameters). The charset decides the
    /// encoding, then the page's own meta declaration, then UTF-8.
    static StyledText Convert(std::string_view bytes, std::string_view contentType,
                              std::string_view charset = {});
    /// The type a body without a Content-Type is taken for.
    static std::string SniffType(std::string_view bytes);
    /// Readies the parser for use on worker threads; call on the main thread first.
    static void PrepareThreads();
    /// The parser's part alone: parses `bytes` as Convert does and returns the element count,
    /// the baseline the conversion is measured against.
    static size_t ParseOnly(std::string_view bytes);
};

}  // namespace tt
