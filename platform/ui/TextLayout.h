#pragma once
// Lines and glyph quads of a text: rich-text runs, kerning, wrapping, alignment and vertical
// truncation. Shared by screen labels and world labels. Works in whole pixels at the size the
// glyphs are rasterised, so glyphs land on the pixel grid.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/data/Fields.h"
#include "platform/math/Math.h"
#include "platform/ui/Rect.h"

namespace tt {

class Font;

enum class TextAnchor : int32_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
template <>
struct EnumNames<TextAnchor> {
    static constexpr const char* names[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                            "MiddleLeft", "MiddleCenter", "MiddleRight",
                                            "LowerLeft",  "LowerCenter",  "LowerRight"};
};

struct TextLayoutSettings {
    int fontSize = 32;  // units
    bool bold = false;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool richText = true;
    bool wrap = true;      // break lines at the bounds' width
    bool truncate = true;  // drop the lines that do not fit the bounds' height
    float lineSpacing = 1.0f;
    float pixelsPerUnit = 1.0f;  // glyphs are rasterised at size * pixelsPerUnit pixels
    Rect bounds;                 // units
};

struct LaidGlyph {
    Vec2 min, max;  // units
    Vec2 uvMin, uvMax;
    int page = 0;
    Color color;
    bool hasColor = false;  // false: the label's own colour
};

struct TextLayoutResult {
    std::vector<LaidGlyph> glyphs;  // grouped by atlas page
    int lineCount = 0;
    /// Widest line and the lines' total height, in units.
    Vec2 size{0.0f};
};

class TextLayout {
public:
    static void Build(Font& font, std::u32string_view text, const TextLayoutSettings& settings,
                      TextLayoutResult& out);
};

}  // namespace tt
