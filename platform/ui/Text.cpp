/*
 * Lays out a label's text and turns the glyphs into textured quads. The layout is kept together
 * with a key made from the label's fields and rectangle; PopulateMesh goes through GetLayout,
 * which rebuilds when a fresh key differs. The label's colour is not in the key, since it is
 * applied as the quads are added. preferredSize builds a layout of its own and leaves the kept one
 * alone.
 */
#include "platform/ui/Text.h"

#include "platform/core/Log.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Utf8.h"

namespace tt {

TT_REGISTER_COMPONENT(Text);

bool Text::Key::operator==(const Key& o) const {
    const TextLayoutSettings &a = settings, &b = o.settings;
    // A setting that shapes the layout must be compared here, or changing it leaves the old layout
    // on screen. The text comes last, so cheaper differences decide first.
    return font == o.font && a.fontSize == b.fontSize && a.bold == b.bold &&
           a.alignment == b.alignment && a.richText == b.richText && a.wrap == b.wrap &&
           a.truncate == b.truncate && a.lineSpacing == b.lineSpacing &&
           a.pixelsPerUnit == b.pixelsPerUnit && a.bounds == b.bounds && text == o.text;
}

Font& Text::resolvedFont() const {
    return font ? *font.ptr : *Font::Default();
}

float Text::CanvasScale() const {
    // Nested canvases are passed over; the root's scale counts, or 1 when there is none above.
    for (GameObject* go = gameObject(); go; go = go->parent())
        if (Canvas* c = go->GetComponent<Canvas>(); c && c->isRootCanvas()) return c->scaleFactor();
    return 1.0f;
}

Text::Key Text::MakeKey(float pixelsPerUnit, bool unbounded) const {
    Key k;
    k.text = text;
    k.font = &resolvedFont();
    TextLayoutSettings& s = k.settings;
    s.fontSize = fontSize;
    s.bold = fontStyle == FontStyle::Bold;
    s.alignment = alignment;
    s.richText = supportRichText;
    // Without wrapping and truncation the measured size no longer depends on the rectangle, though
    // bounds is still filled in.
    s.wrap = !unbounded && horizontalOverflow == HorizontalWrapMode::Wrap;
    s.truncate = !unbounded && verticalOverflow == VerticalWrapMode::Truncate;
    s.lineSpacing = lineSpacing;
    s.pixelsPerUnit = pixelsPerUnit;
    if (RectTransform* rt = rectTransform()) s.bounds = rt->rect();
    return k;
}

const TextLayoutResult& Text::GetLayout(float pixelsPerUnit) {
    // Comparing values means the public fields can be written directly, with no call to mark the
    // label as changed.
    Key k = MakeKey(pixelsPerUnit, false);
    if (built_ && k == key_) return layout_;
    int malformed = 0;
    // Reached only on a rebuild, so a malformed text is logged when something changes and not at
    // every draw.
    std::u32string decoded = DecodeUtf8(k.text, &malformed);
    if (malformed > 0)
        log::Error("{}: label text is not valid UTF-8 ({} bytes shown as U+FFFD)",
                   gameObject()->name, malformed);
    TextLayout::Build(resolvedFont(), decoded, k.settings, layout_);
    key_ = std::move(k);
    built_ = true;
    return layout_;
}

Vec2 Text::preferredSize() {
    Key k = MakeKey(CanvasScale(), true);
    TextLayoutResult result;
    TextLayout::Build(resolvedFont(), DecodeUtf8(k.text), k.settings, result);
    return result.size;
}

void Text::PopulateMesh(UIMesh& mesh, float pixelsPerUnit) {
    const TextLayoutResult& laid = GetLayout(pixelsPerUnit);
    Font& f = resolvedFont();
    for (const LaidGlyph& g : laid.glyphs) {
        // The layout hands over its glyphs sorted by page, so the texture changes once per page
        // and not per glyph.
        mesh.UseTexture(f.page(g.page));
        // A tag's colour replaces the label's, but the label's alpha still fades it.
        Color c = g.hasColor ? Color{g.color.r, g.color.g, g.color.b, g.color.a * color.a} : color;
        mesh.AddQuad(g.min, g.max, g.uvMin, g.uvMax, c);
    }
}

}  // namespace tt
