/*
 * Splits label text into runs of one style and reads colour values. Parse scans for tags and
 * offers each candidate to Styles, which either changes the open styles or refuses it; a refused
 * tag stays in the text. Text gathers until a tag is accepted, then goes out in the style that
 * held before it. A failed colour or size parse leaves its output argument untouched.
 */
#include "platform/ui/RichText.h"

#include <string>

namespace tt {

namespace {

// Tags are short; a '<' with no '>' soon after is text.
constexpr size_t MAX_TAG_LENGTH = 32;

struct NamedColor {
    const char* name;
    uint32_t rgb;
};
constexpr NamedColor NAMED_COLORS[] = {
    {"aqua", 0x00FFFF},    {"black", 0x000000},    {"blue", 0x0000FF},      {"brown", 0xA52A2A},
    {"cyan", 0x00FFFF},    {"darkblue", 0x0000A0}, {"fuchsia", 0xFF00FF},   {"green", 0x008000},
    {"grey", 0x808080},    {"gray", 0x808080},     {"lightblue", 0xADD8E6}, {"lime", 0x00FF00},
    {"magenta", 0xFF00FF}, {"maroon", 0x800000},   {"navy", 0x000080},      {"olive", 0x808000},
    {"orange", 0xFFA500},  {"purple", 0x800080},   {"red", 0xFF0000},       {"silver", 0xC0C0C0},
    {"teal", 0x008080},    {"white", 0xFFFFFF},    {"yellow", 0xFFFF00},
};

bool Equals(std::u32string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char32_t c = a[i];
        if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
        // Only `a` is folded to lower case, so `b` must already be in it.
        if (c != static_cast<unsigned char>(b[i])) return false;
    }
    return true;
}

int HexDigit(char32_t c) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    return -1;
}

std::u32string_view Unquote(std::u32string_view v) {
    // The length check keeps a lone quote from serving as both ends.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

bool ParseSize(std::u32string_view v, int& out) {
    v = Unquote(v);
    // Six digits at most keep the value within an int, before the clamp to MAX_SIZE.
    if (v.empty() || v.size() > 6) return false;
    int value = 0;
    for (char32_t c : v) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<int>(c - '0');
    }
    // Zero is refused because TextStyle takes size 0 for the label's own size.
    if (value <= 0) return false;
    out = std::min(value, RichText::MAX_SIZE);
    return true;
}

template <class T>
bool Pop(std::vector<T>& stack) {
    if (stack.empty()) return false;
    stack.pop_back();
    return true;
}

// The styles of the tags still open. Colour, size and bold are tracked apart, so tags of different
// kinds may close in any order: if bold opens, then red, and bold closes first, the text after it
// is red and not bold.
struct Styles {
    std::vector<Color> colors;
    std::vector<int> sizes;
    int boldDepth = 0;

    TextStyle Current() const {
        TextStyle s;
        if (!colors.empty()) {
            s.color = colors.back();
            s.hasColor = true;
        }
        s.size = sizes.empty() ? 0 : sizes.back();
        s.bold = boldDepth > 0;
        return s;
    }
    /// Applies a tag's body (between < and >); false when it is not a tag we know.
    bool Apply(std::u32string_view tag) {
        if (Equals(tag, "b")) {
            ++boldDepth;
            return true;
        }
        if (Equals(tag, "/b")) {
            if (boldDepth == 0) return false;
            --boldDepth;
            return true;
        }
        if (Equals(tag, "/color")) return Pop(colors);
        if (Equals(tag, "/size")) return Pop(sizes);
        size_t eq = tag.find('=');
        if (eq == std::u32string_view::npos) return false;
        std::u32string_view key = tag.substr(0, eq), value = tag.substr(eq + 1);
        if (Equals(key, "color")) {
            Color c;
            if (!RichText::ParseColor(Unquote(value), c)) return false;
            colors.push_back(c);
            return true;
        }
        if (Equals(key, "size")) {
            int size = 0;
            if (!ParseSize(value, size)) return false;
            sizes.push_back(size);
            return true;
        }
        return false;
    }
};

void Append(std::vector<TextRun>& runs, std::u32string_view text, const TextStyle& style) {
    if (text.empty()) return;
    // Runs that meet in the same style are joined: an empty bold pair between two plain letters
    // leaves one run, not two.
    if (!runs.empty() && runs.back().style == style) {
        runs.back().text.append(text);
        return;
    }
    runs.push_back({std::u32string(text), style});
}

}  // namespace

bool RichText::ParseColor(std::u32string_view v, Color& out) {
    if (!v.empty() && v[0] == '#') {
        if (v.size() != 7 && v.size() != 9) return false;
        float channels[4] = {1, 1, 1, 1};
        // The size is odd here, so v[i + 1] stays in range. #ff8000 gives 1, about 0.5 and 0, and
        // alpha stays 1.
        for (size_t i = 1, k = 0; i < v.size(); i += 2, ++k) {
            int hi = HexDigit(v[i]), lo = HexDigit(v[i + 1]);
            if (hi < 0 || lo < 0) return false;
            channels[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = {channels[0], channels[1], channels[2], channels[3]};
        return true;
    }
    for (const NamedColor& c : NAMED_COLORS) {
        if (!Equals(v, c.name)) continue;
        out = {static_cast<float>((c.rgb >> 16) & 0xFF) / 255.0f,
               static_cast<float>((c.rgb >> 8) & 0xFF) / 255.0f,
               static_cast<float>(c.rgb & 0xFF) / 255.0f, 1.0f};
        return true;
    }
    return false;
}

std::vector<TextRun> RichText::Parse(std::u32string_view text, bool markup) {
    std::vector<TextRun> runs;
    if (!markup) {
        Append(runs, text, TextStyle{});
        return runs;
    }
    Styles styles;
    size_t plainStart = 0;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        // Stopping at another '<' as well lets a tag start right after a stray one: the first is
        // text and the second is tried afresh.
        size_t close = text.find_first_of(U"<>", i + 1);
        bool isTag = close != std::u32string_view::npos && text[close] == '>' &&
                     close - i - 1 <= MAX_TAG_LENGTH;
        if (isTag) {
            // Apply changes the styles, but the text gathered so far belongs to the old one, so
            // that is saved first.
            TextStyle before = styles.Current();
            if (styles.Apply(text.substr(i + 1, close - i - 1))) {
                Append(runs, text.substr(plainStart, i - plainStart), before);
                i = close + 1;
                plainStart = i;
                continue;
            }
        }
        ++i;  // not a tag we know: the '<' is text
    }
    // The tail takes the styles still open; an empty tail adds no run, so empty text gives an
    // empty list.
    Append(runs, text.substr(plainStart), styles.Current());
    return runs;
}

}  // namespace tt
