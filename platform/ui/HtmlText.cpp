/*
 * Turns the bytes of an HTML or plain-text page into paragraphs of styled runs for a text layout.
 * Convert picks the path by content type, sniffing it when none is given. HTML is parsed by
 * libxml2 and its tree walked by a Builder, which keeps the open paragraph, the inherited block
 * context and a pending space between calls. Plain text is converted to UTF-8 and split into one
 * paragraph per line. Both paths pass their text through ValidUtf8, and failures give an empty
 * result or a logged fallback. PrepareThreads has to run before several threads parse.
 */
#include "platform/ui/HtmlText.h"

#include <iconv.h>
#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/encoding.h>
#include <libxml/tree.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/core/Log.h"
#include "platform/ui/Utf8.h"

namespace tt {

namespace {

// libxml2 stops at this depth on its own without HTML_PARSE_HUGE; the walk keeps its own bound
// so a change of library default can never turn into a deep recursion.
constexpr int MAX_WALK_DEPTH = 512;

// The ranges pick one to four bytes: the lead byte carries the top bits, each later byte six more.
// U+3042 takes the third branch and gives E3 81 82.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

/// `text` with every malformed sequence replaced by U+FFFD.
std::string ValidUtf8(std::string_view text) {
    std::string out;
    // Only a first guess at the size: U+FFFD takes three bytes, so replacements can make the
    // result longer than the input.
    out.reserve(text.size());
    for (char32_t c : DecodeUtf8(text)) AppendUtf8(out, c);
    return out;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    // Only A to Z change, whatever the locale; bytes of multi-byte characters pass through
    // untouched.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return out;
}

// A missing charset counts as UTF-8, and so does ASCII, whose bytes mean the same there.
bool IsUtf8Name(std::string_view charset) {
    const std::string c = Lower(charset);
    return c.empty() || c == "utf-8" || c == "utf8" || c == "us-ascii" || c == "ascii";
}

/// Plain text in `charset` as UTF-8; undecodable bytes become U+FFFD.
std::string PlainToUtf8(std::string_view bytes, std::string_view charset) {
    if (IsUtf8Name(charset)) return ValidUtf8(bytes);
    // iconv_open needs a terminated string, which a string_view does not promise.
    const std::string from(charset);
    iconv_t cd = iconv_open("UTF-8", from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // The name is cut to 64 bytes for the log; the cut may split a character, so it is cleaned
        // afterwards.
        log::Error("page text: unknown charset \"{}\", read as UTF-8", ValidUtf8(charset.substr(0, 64)));
        return ValidUtf8(bytes);
    }
    std::string out;
    std::array<char, 4096> buffer{};
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* dst = buffer.data();
        size_t dstLeft = buffer.size();
        // iconv advances `in` and `inLeft` itself. When the 4096-byte buffer fills it reports
        // E2BIG, which is no fault in the text: the next round goes on with an empty buffer.
        const size_t r = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        // Taken before the error check, because iconv may have written good output ahead of the
        // sequence it stopped at.
        out.append(buffer.data(), buffer.size() - dstLeft);
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            // An invalid or cut sequence: one replacement, then go on after the byte.
            AppendUtf8(out, 0xFFFD);
            // iconv leaves `in` at the start of the bad sequence, so stepping over one byte is
            // what keeps the loop from repeating forever.
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    return ValidUtf8(out);
}

// A no-break space is not among these, so it is never collapsed and counts as visible text.
bool IsHtmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The comparison is case-sensitive; libxml2's HTML parser gives element names in lower case.
bool NameIs(const xmlNode* n, const char* name) {
    return n->name && std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
}

bool AnyName(const xmlNode* n, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (NameIs(n, name)) return true;
    return false;
}

/// Builds paragraphs from the parsed tree, with HTML's whitespace rules.
class Builder {
public:
    StyledText result;

    // Siblings are looped over and only children recurse, so depth follows nesting, not page
    // length. `style` is passed by value: what an element changes reaches its descendants but not
    // its siblings. Elements at the depth bound are skipped with their content.
    void Walk(const xmlNode* node, StyledRun style, int depth) {
        for (const xmlNode* n = node; n; n = n->next) {
            if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
                if (n->content) Append(reinterpret_cast<const char*>(n->content), style);
            } else if (n->type == XML_ELEMENT_NODE && depth < MAX_WALK_DEPTH) {
                Element(n, style, depth);
            }
        }
    }

    // Stores text still open after the walk; with none open it adds nothing.
    void Finish() { Flush(); }

private:
    // What a paragraph inherits from the blocks around it. Element saves and restores it around
    // each block, and Put copies it into a paragraph at its first character.
    struct Context {
        int heading = 0;
        int listDepth = 0;
        bool pre = false;
    };

    void Element(const xmlNode* n, StyledRun style, int depth) {
        // Void elements this parser does not know as void swallow what follows them: the
        // element shows nothing, its "children" are the page's next content.
        if (AnyName(n, {"embed", "source", "track", "wbr"})) {
            Walk(n->children, style, depth + 1);
            return;
        }
        // Never shown: page machinery, embedded documents and form controls.
        if (AnyName(n, {"head", "script", "style", "template", "iframe", "object", "svg",
                        "math", "canvas", "input", "button", "select", "textarea", "option",
                        "datalist", "title", "meta", "link", "frameset", "frame"}))
            return;
        if (NameIs(n, "br")) {
            // In preformatted text the newline stays inside the paragraph. Elsewhere the paragraph
            // ends, and a second br in a row adds no empty one.
            if (context_.pre) Append("\n", style);
            else Break();
            return;
        }
        if (NameIs(n, "img")) {
            // xmlGetProp returns a copy that has to be freed here. An alt of "Map" is shown as
            // [Map], a blank one not at all.
            xmlChar* alt = xmlGetProp(n, BAD_CAST "alt");
            if (alt) {
                std::string text = reinterpret_cast<const char*>(alt);
                xmlFree(alt);
                if (text.find_first_not_of(" \t\n\r\f") != std::string::npos) Append("[" + text + "]", style);
            }
            return;
        }
        if (AnyName(n, {"b", "strong"})) style.bold = true;
        if (AnyName(n, {"i", "em", "cite", "var", "dfn"})) style.italic = true;
        if (NameIs(n, "a")) {
            xmlChar* href = xmlGetProp(n, BAD_CAST "href");
            // Only an anchor with an href is styled as a link; the address itself is not kept.
            if (href) {
                style.link = true;
                xmlFree(href);
            }
        }
        if (NameIs(n, "hr")) {
            Break();
            return;
        }

        const Context saved = context_;
        const bool block = IsBlock(n);
        if (block) {
            Break();
            // The tests run left to right and stop at the terminator, so a short name is not read
            // past its end. "h3" gives 3, while "hr" fails on its second letter.
            if (n->name && n->name[0] == 'h' && n->name[1] >= '1' && n->name[1] <= '6' && n->name[2] == 0)
                context_.heading = n->name[1] - '0';
            if (AnyName(n, {"ul", "ol", "menu", "dl"})) ++context_.listDepth;
            if (AnyName(n, {"li", "dd"})) {
                // An item outside any list is still indented one level.
                if (context_.listDepth == 0) context_.listDepth = 1;
                bulletPending_ = NameIs(n, "li");
            }
            if (AnyName(n, {"pre", "listing", "xmp", "plaintext", "textarea"})) context_.pre = true;
        } else if (AnyName(n, {"td", "th"}) && !current_.runs.empty()) {
            // Cells do not break the paragraph, so a row stays on one line: cells "A" and "B" give
            // "A B". The space has the default style, so a bold or linked cell does not extend
            // into it.
            pendingSpace_ = true;
            spaceStyle_ = StyledRun{};
        }
        Walk(n->children, style, depth + 1);
        if (block) {
            // The paragraph took its heading and list depth at its first character, so restoring
            // the context only affects text that follows the block.
            Break();
            context_ = saved;
        }
    }

    // Whatever is not listed flows inline. Table cells are left out on purpose of the row, which
    // is the block that holds them.
    static bool IsBlock(const xmlNode* n) {
        if (n->name && n->name[0] == 'h' && n->name[1] >= '1' && n->name[1] <= '6' && n->name[2] == 0) return true;
        return AnyName(n, {"p", "div", "ul", "ol", "li", "menu", "dl", "dt", "dd", "blockquote", "pre",
                           "listing", "xmp", "plaintext", "address", "article", "aside", "section",
                           "header", "footer", "nav", "main", "figure", "figcaption", "table", "tr",
                           "caption", "form", "fieldset", "legend", "details", "summary", "center",
                           "body", "html", "noscript"});
    }

    // Outside preformatted text a run of whitespace is only remembered, and written as one space
    // when a visible character follows, even from a later element. "a \n b" gives "a b";
    // whitespace at either end of a paragraph disappears.
    void Append(std::string_view text, const StyledRun& style) {
        if (context_.pre) {
            for (char c : text)
                if (c != '\r') Put(c, style);
            return;
        }
        for (char c : text) {
            if (IsHtmlSpace(c)) {
                // The space keeps the style of the text it was in (no underlined gap before a link).
                if (!current_.runs.empty() && !pendingSpace_) {
                    pendingSpace_ = true;
                    spaceStyle_ = style;
                }
                continue;
            }
            if (pendingSpace_) {
                pendingSpace_ = false;
                Put(' ', spaceStyle_);
            }
            Put(c, style);
        }
    }

    void Put(char c, const StyledRun& style) {
        // An empty run list means the paragraph has not begun. The bullet is used up here, so a
        // second paragraph inside the same li gets none.
        if (current_.runs.empty()) {
            current_.heading = context_.heading;
            current_.listDepth = context_.listDepth;
            current_.pre = context_.pre;
            current_.bullet = bulletPending_;
            bulletPending_ = false;
        }
        StyledRun* last = current_.runs.empty() ? nullptr : &current_.runs.back();
        if (!last || last->bold != style.bold || last->italic != style.italic || last->link != style.link) {
            current_.runs.push_back(style);
            current_.runs.back().text.clear();
            // Fetched again because push_back may have moved the runs.
            last = &current_.runs.back();
        }
        last->text += c;
    }

    // Nested blocks call this repeatedly; without text in between no paragraph is added.
    void Break() {
        Flush();
        pendingSpace_ = false;
    }

    void Flush() {
        if (!current_.runs.empty()) {
            // The document is UTF-8 already; a cut sequence must still never reach the layout.
            for (StyledRun& r : current_.runs) r.text = ValidUtf8(r.text);
            result.paragraphs.push_back(std::move(current_));
        }
        // The moved-from paragraph is replaced, since Put relies on an empty run list to spot a
        // new one.
        current_ = StyledParagraph{};
        pendingSpace_ = false;
    }

    StyledParagraph current_;
    Context context_;
    bool pendingSpace_ = false;
    StyledRun spaceStyle_;
    bool bulletPending_ = false;
};

// No network access, no messages printed by libxml2, and a tree even from malformed markup.
constexpr int PARSE_OPTIONS = HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_RECOVER;

// libxml2 takes an int, so a larger size is cut to 2147483647 instead of turning negative.
int ParserSize(std::string_view bytes) { return static_cast<int>(std::min<size_t>(bytes.size(), 0x7fffffff)); }

size_t CountElements(const xmlNode* node) {
    size_t n = 0;
    // An explicit stack: this count must not depend on the parser's depth bound.
    std::vector<const xmlNode*> stack{node};
    // Each entry is the first node of a sibling list, so a node is counted once. A null root gives
    // 0.
    while (!stack.empty()) {
        const xmlNode* at = stack.back();
        stack.pop_back();
        for (const xmlNode* c = at; c; c = c->next) {
            if (c->type == XML_ELEMENT_NODE) ++n;
            if (c->children) stack.push_back(c->children);
        }
    }
    return n;
}

StyledText ConvertHtml(std::string_view bytes, std::string_view charset) {
    // The transport's charset wins; an unknown one is dropped so the meta declaration (or
    // UTF-8) decides instead of the parser giving up.
    std::string encoding;
    if (!charset.empty()) {
        encoding = std::string(charset);
        xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(encoding.c_str());
        if (handler) {
            // The handler was only looked up to test the name; the parser finds its own.
            xmlCharEncCloseFunc(handler);
        } else {
            log::Error("page text: unknown charset \"{}\", using the page's own declaration",
                       ValidUtf8(charset.substr(0, 64)));
            encoding.clear();
        }
    }
    StyledText empty;
    if (bytes.empty()) return empty;
    htmlDocPtr doc = htmlReadMemory(bytes.data(), ParserSize(bytes), nullptr,
                                    encoding.empty() ? nullptr : encoding.c_str(), PARSE_OPTIONS);
    if (!doc) return empty;
    Builder builder;
    builder.Walk(xmlDocGetRootElement(doc), StyledRun{}, 0);
    builder.Finish();
    xmlFreeDoc(doc);
    // A member is not moved on return by itself. The runs own their text, so freeing the tree
    // first is fine.
    return std::move(builder.result);
}

StyledText ConvertPlain(std::string_view bytes, std::string_view charset) {
    StyledText out;
    const std::string text = PlainToUtf8(bytes, charset);
    size_t start = 0;
    // With `<=` the piece after a final newline is visited too. "a\r\n\r\nb\n" gives "a", an empty
    // line, "b" and an empty line, which the trimming below removes.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        StyledParagraph p;
        p.pre = true;
        if (!line.empty()) p.runs.push_back(StyledRun{line});
        // Empty lines stay: they separate a plain page's paragraphs.
        out.paragraphs.push_back(std::move(p));
        start = end + 1;
    }
    while (!out.paragraphs.empty() && out.paragraphs.back().runs.empty()) out.paragraphs.pop_back();
    return out;
}

}  // namespace

std::string StyledParagraph::Text() const {
    std::string out;
    for (const StyledRun& r : runs) out += r.text;
    return out;
}

// Text made of whitespace alone, as in a preformatted block, does not count.
bool StyledText::HasVisibleText() const {
    for (const StyledParagraph& p : paragraphs)
        for (const StyledRun& r : p.runs)
            for (char c : r.text)
                if (!IsHtmlSpace(c)) return true;
    return false;
}

// Paragraphs are joined by newlines with none at the end; bullets and headings leave no mark.
std::string StyledText::PlainText() const {
    std::string out;
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        if (i > 0) out += '\n';
        out += paragraphs[i].Text();
    }
    return out;
}

// The match is exact, so parameters such as a charset must be stripped and the type lowercased
// beforehand. Empty is accepted because Convert then sniffs.
bool HtmlText::IsShownType(std::string_view contentType) {
    return contentType.empty() || contentType == "text/html" || contentType == "application/xhtml+xml" ||
           contentType == "text/plain";
}

// Looks at the first character after a byte order mark and whitespace: " <p>" is HTML, "Hello <b>"
// and empty input are plain text.
std::string HtmlText::SniffType(std::string_view bytes) {
    size_t i = 0;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
    while (i < bytes.size() && IsHtmlSpace(bytes[i])) ++i;
    return i < bytes.size() && bytes[i] == '<' ? "text/html" : "text/plain";
}

void HtmlText::PrepareThreads() {
    // libxml2 sets up its global tables here; two threads doing it at once would race.
    static const bool ready = [] {
        xmlInitParser();
        return true;
    }();
    (void)ready;
}

// Parses without building paragraphs and counts elements, including those Convert would hide.
// Empty or unparsable input gives 0.
size_t HtmlText::ParseOnly(std::string_view bytes) {
    if (bytes.empty()) return 0;
    htmlDocPtr doc = htmlReadMemory(bytes.data(), ParserSize(bytes), nullptr, nullptr, PARSE_OPTIONS);
    if (!doc) return 0;
    const size_t n = CountElements(xmlDocGetRootElement(doc));
    xmlFreeDoc(doc);
    return n;
}

// The type is compared exactly, and one that IsShownType rejects gives an empty result.
StyledText HtmlText::Convert(std::string_view bytes, std::string_view contentType, std::string_view charset) {
    const std::string type = contentType.empty() ? SniffType(bytes) : std::string(contentType);
    if (type == "text/plain") return ConvertPlain(bytes, charset);
    if (type == "text/html" || type == "application/xhtml+xml") return ConvertHtml(bytes, charset);
    return {};
}

}  // namespace tt
