#pragma once
// A text label placed in the world (the coin numbers): laid out like screen labels, drawn by
// the renderer from the quads this hands it for a camera's view-projection matrix.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/data/Fields.h"
#include "platform/math/Math.h"
#include "platform/render/DrawList2D.h"
#include "platform/ui/Font.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextLayout.h"

namespace tt {

/// One glyph in world space.
struct WorldGlyph {
    std::shared_ptr<Texture> texture;
    Vec3 corners[4];  // bottom left, top left, top right, bottom right
    Vec2 uvMin, uvMax;
    Color color;
};

class TextMesh3D : public Component {
    TT_COMPONENT(TextMesh3D)
public:
    std::string text;
    /// None: the default font.
    Asset<Font> font;
    /// Pixel size the glyphs are rasterised at.
    int32_t fontSize = 64;
    /// World units per glyph pixel (before the object's scale).
    float characterSize = 0.01f;
    Color color = Color::White();
    /// Which point of the text block sits at the object's position; also the lines' alignment.
    TextAnchor anchor = TextAnchor::MiddleCenter;
    FontStyle fontStyle = FontStyle::Normal;
    bool richText = true;
    float lineSpacing = 1.0f;
    /// Turns the text to the camera every time quads are made, whatever the object's rotation.
    bool faceCamera = false;

    template <class V>
    void Fields(V& v) {
        v("text", text);
        v("font", font);
        v("fontSize", fontSize);
        v("characterSize", characterSize);
        v("color", color);
        v("anchor", anchor);
        v("fontStyle", fontStyle);
        v("richText", richText);
        v("lineSpacing", lineSpacing);
        v("faceCamera", faceCamera);
    }

    void OnEnable() override;
    void OnDisable() override;

    Font& resolvedFont() const;
    /// Lines and glyphs in the text's own plane, in glyph pixels (rebuilt when a field changed).
    const TextLayoutResult& GetLayout();
    /// This label's glyphs in world space for the camera of `viewProjection` (only read when
    /// faceCamera is set). Replaces the contents of `out`.
    void BuildWorldGlyphs(const Mat4& viewProjection, std::vector<WorldGlyph>& out);
    /// The same glyphs projected into a window of `viewport` pixels and appended to `list`, for
    /// a renderer that draws them over the 3D picture. Glyphs behind the camera are left out.
    void AppendToScreen(const Mat4& viewProjection, Vec2 viewport, DrawList2D& list);

private:
    std::string builtText_;
    const Font* builtFont_ = nullptr;
    TextLayoutSettings builtSettings_;
    bool built_ = false;
    TextLayoutResult layout_;
    std::vector<WorldGlyph> scratch_;
};

}  // namespace tt
