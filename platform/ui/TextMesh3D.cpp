/*
 * Turns a label's text into textured quads in the world, and on request into screen triangles.
 * AppendToScreen calls BuildWorldGlyphs, which calls GetLayout, so the layout is rebuilt on demand
 * and no order of calls is needed. The cached layout stays in glyph pixels; position, rotation,
 * scale and the label's own colour are applied when quads are made, so changing them costs no new
 * layout.
 */
#include "platform/ui/TextMesh3D.h"

#include "platform/ui/UISystem.h"

#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/ui/DrawListBuilder.h"
#include "platform/ui/Utf8.h"

namespace tt {

TT_REGISTER_COMPONENT(TextMesh3D);

namespace {

// Leaves out wrap, truncate, pixelsPerUnit and bounds, because GetLayout gives them the same
// values every time. If one of them starts to vary, it has to be compared here or a stale layout
// is kept.
bool SameSettings(const TextLayoutSettings& a, const TextLayoutSettings& b) {
    return a.fontSize == b.fontSize && a.bold == b.bold && a.alignment == b.alignment &&
           a.richText == b.richText && a.lineSpacing == b.lineSpacing;
}

Vec4 Project(const Mat4& viewProjection, const Vec3& p) {
    return viewProjection * Vec4(p, 1.0f);
}

}  // namespace

void TextMesh3D::OnEnable() {
    if (Scene* s = scene()) s->System<UISystem>().Register(*this);
}

void TextMesh3D::OnDisable() {
    if (Scene* s = scene())
        if (UISystem* ui = s->FindSystem<UISystem>()) ui->Unregister(*this);
}

Font& TextMesh3D::resolvedFont() const {
    return font ? *font.ptr : *Font::Default();
}

const TextLayoutResult& TextMesh3D::GetLayout() {
    TextLayoutSettings s;
    s.fontSize = fontSize;
    s.bold = fontStyle == FontStyle::Bold;
    s.alignment = anchor;
    s.richText = richText;
    s.wrap = false;
    s.truncate = false;
    s.lineSpacing = lineSpacing;
    s.pixelsPerUnit = 1.0f;
    s.bounds = Rect{};  // a point: the anchor places the block around it
    const Font* f = &resolvedFont();
    if (built_ && builtText_ == text && builtFont_ == f && SameSettings(s, builtSettings_))
        return layout_;
    int malformed = 0;
    std::u32string decoded = DecodeUtf8(text, &malformed);
    // Reached only on a rebuild, so a bad text is logged once per layout and not on every frame.
    if (malformed > 0)
        log::Error("{}: world label text is not valid UTF-8 ({} bytes shown as U+FFFD)",
                   gameObject()->name, malformed);
    TextLayout::Build(resolvedFont(), decoded, s, layout_);
    builtText_ = text;
    builtFont_ = f;
    builtSettings_ = s;
    built_ = true;
    return layout_;
}

void TextMesh3D::BuildWorldGlyphs(const Mat4& viewProjection, std::vector<WorldGlyph>& out) {
    out.clear();
    const TextLayoutResult& laid = GetLayout();
    const Transform& t = transform();
    // A NaN or infinite size becomes 0, which collapses the glyphs to a point. With characterSize
    // 0.01 and scale 2, a glyph 64 pixels tall is 1.28 world units high.
    float k = math::IsFinite(characterSize) ? characterSize : 0.0f;
    Vec3 origin = t.position();
    Vec3 right, up;
    Vec3 scale = t.lossyScale();
    if (faceCamera) {
        // The camera's screen axes in the world, read back through the inverse projection
        // at the label's own depth.
        Mat4 inverse = glm::inverse(viewProjection);
        Vec4 clip = Project(viewProjection, origin);
        // The negated test also catches NaN. `out` is already cleared, so a label at or behind the
        // camera yields no glyphs.
        if (!(clip.w > 1e-6f)) return;
        Vec3 ndc = Vec3(clip) / clip.w;
        auto unproject = [&](Vec3 n) {
            Vec4 w = inverse * Vec4(n, 1.0f);
            return Vec3(w) / w.w;
        };
        Vec3 centre = unproject(ndc);
        // Only the direction of the small step counts: it is normalised, then given the length of
        // one glyph pixel in world units.
        right = math::Normalized(unproject(ndc + Vec3(0.01f, 0, 0)) - centre) * (k * scale.x);
        up = math::Normalized(unproject(ndc + Vec3(0, 0.01f, 0)) - centre) * (k * scale.y);
    } else {
        right = t.TransformDirection(math::RIGHT) * (k * scale.x);
        up = t.TransformDirection(math::UP) * (k * scale.y);
    }
    Font& f = resolvedFont();
    for (const LaidGlyph& g : laid.glyphs) {
        auto at = [&](float x, float y) { return origin + right * x + up * y; };
        Color c = g.hasColor ? Color{g.color.r, g.color.g, g.color.b, g.color.a * color.a} : color;
        out.push_back({f.page(g.page),
                       {at(g.min.x, g.min.y), at(g.min.x, g.max.y), at(g.max.x, g.max.y),
                        at(g.max.x, g.min.y)},
                       g.uvMin,
                       g.uvMax,
                       c});
    }
}

void TextMesh3D::AppendToScreen(const Mat4& viewProjection, Vec2 viewport, DrawList2D& list) {
    BuildWorldGlyphs(viewProjection, scratch_);
    DrawListBuilder builder(list);
    static constexpr uint32_t QUAD[] = {0, 1, 2, 0, 2, 3};
    for (const WorldGlyph& g : scratch_) {
        Vertex2D v[4];
        bool visible = true;
        const Vec2 uv[4] = {g.uvMin, {g.uvMin.x, g.uvMax.y}, g.uvMax, {g.uvMax.x, g.uvMin.y}};
        for (int i = 0; i < 4 && visible; ++i) {
            Vec4 clip = Project(viewProjection, g.corners[i]);
            // One corner at or behind the camera drops the whole glyph, since dividing by such a w
            // gives no usable screen position.
            visible = clip.w > 1e-6f;
            Vec2 ndc = Vec2(clip) / clip.w;
            v[i] = {(ndc * 0.5f + 0.5f) * viewport, uv[i], g.color};
        }
        if (visible) builder.AppendPixels(g.texture, v, 4, QUAD, 6, DrawListBuilder::NO_CLIP);
    }
}

}  // namespace tt
