#pragma once
// A text label in a rectangle: plain or rich text, alignment, wrapping and overflow.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/data/Fields.h"
#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/TextLayout.h"

namespace tt {

enum class HorizontalWrapMode : int32_t { Wrap, Overflow };
template <>
struct EnumNames<HorizontalWrapMode> {
    static constexpr const char* names[] = {"Wrap", "Overflow"};
};
enum class VerticalWrapMode : int32_t { Truncate, Overflow };
template <>
struct EnumNames<VerticalWrapMode> {
    static constexpr const char* names[] = {"Truncate", "Overflow"};
};
enum class FontStyle : int32_t { Normal, Bold };
template <>
struct EnumNames<FontStyle> {
    static constexpr const char* names[] = {"Normal", "Bold"};
};

class Text : public Graphic {
    TT_COMPONENT(Text)
public:
    /// UTF-8; with supportRichText, markup as RichText reads it.
    std::string text;
    /// None: the default font (Latin with Japanese behind it).
    Asset<Font> font;
    /// Units of the canvas; glyphs are rasterised at this size times the canvas scale.
    int32_t fontSize = 32;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool supportRichText = true;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1.0f;

    template <class V>
    void Fields(V& v) {
        GraphicFields(v);
        v("text", text);
        v("font", font);
        v("fontSize", fontSize);
        v("fontStyle", fontStyle);
        v("alignment", alignment);
        v("supportRichText", supportRichText);
        v("horizontalOverflow", horizontalOverflow);
        v("verticalOverflow", verticalOverflow);
        v("lineSpacing", lineSpacing);
    }

    Font& resolvedFont() const;
    /// The layout of the current fields in the current rectangle at `pixelsPerUnit`, rebuilt
    /// only when one of them changed.
    const TextLayoutResult& GetLayout(float pixelsPerUnit);
    /// Width and height the text takes unwrapped, in units, at the canvas scale.
    Vec2 preferredSize();
    float preferredWidth() { return preferredSize().x; }
    float preferredHeight() { return preferredSize().y; }

    void PopulateMesh(UIMesh& mesh, float pixelsPerUnit) override;
    bool snapsToPixels() const override { return true; }

private:
    struct Key {
        std::string text;
        const Font* font = nullptr;
        TextLayoutSettings settings;
        bool operator==(const Key& o) const;
    };
    Key MakeKey(float pixelsPerUnit, bool unbounded) const;
    float CanvasScale() const;

    Key key_;
    bool built_ = false;
    TextLayoutResult layout_;
};

}  // namespace tt
