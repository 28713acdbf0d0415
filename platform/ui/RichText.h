#pragma once
// Markup of text labels: <color=#rrggbb>, <color=#rrggbbaa>, <color=name>, <size=N>, <b>,
// and their closing tags. Anything else that looks like a tag is text.
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Math.h"

namespace tt {

struct TextStyle {
    Color color;
    bool hasColor = false;  // false: the label's own colour
    int size = 0;           // 0: the label's own size
    bool bold = false;
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

struct TextRun {
    std::u32string text;
    TextStyle style;
};

class RichText {
public:
    /// Largest size a <size> tag may ask for; larger values are clamped to it.
    static constexpr int MAX_SIZE = 400;

    /// Splits `text` into runs of one style each. With `markup` false the whole text is one
    /// plain run. Tags closed without being opened, unknown tags and malformed values are kept
    /// as text; tags left open apply to the end.
    static std::vector<TextRun> Parse(std::u32string_view text, bool markup);
    /// The colour of a name (red, blue, ...) or #rrggbb / #rrggbbaa; false when it is neither.
    static bool ParseColor(std::u32string_view value, Color& out);
};

}  // namespace tt
