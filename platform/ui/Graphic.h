#pragma once
// Base of everything the 2D layer draws (images, raw images, text). A graphic has its own
// colour and a tint that transitions cross-fade (a button's pressed look); both multiply.
#include "platform/core/GameObject.h"
#include "platform/math/Math.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIMesh.h"

namespace tt {

/// Component-wise product of two colours.
inline Color Multiply(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

class Graphic : public Component {
public:
    /// Names the type in references to "any graphic" (a button's target graphic).
    static constexpr const char* TYPE_NAME = "Graphic";

    Color color = Color::White();
    /// Whether touches can land on this graphic.
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    /// The transition tint as it stands now (white when none ran).
    const Color& tint() const { return tint_; }
    /// Fades the tint to `target` over `duration` seconds (at once when duration <= 0), on the
    /// unscaled clock when `ignoreTimeScale`; `useAlpha` false keeps the tint's alpha.
    void CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha);
    /// Fades only the tint's alpha.
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    bool isFading() const { return fading_; }
    /// Steps a running cross-fade; the 2D layer calls it each frame for drawn graphics.
    void AdvanceFade(float scaledDelta, float unscaledDelta);

    /// Fills `mesh` with this frame's triangles in local units (`pixelsPerUnit` window pixels
    /// per unit, so text can rasterise at the size it will show).
    virtual void PopulateMesh(UIMesh& mesh, float pixelsPerUnit) = 0;
    /// Glyph quads land on whole pixels so text stays sharp.
    virtual bool snapsToPixels() const { return false; }

    void OnDisable() override;

protected:
    template <class V>
    void GraphicFields(V& v) {
        v("color", color);
        v("raycastTarget", raycastTarget);
    }

private:
    mutable Ref<RectTransform> rectTransform_;
    Color tint_ = Color::White();
    Color fadeFrom_ = Color::White();
    Color fadeTo_ = Color::White();
    float fadeElapsed_ = 0.0f;
    float fadeDuration_ = 0.0f;
    bool fadeUnscaled_ = true;
    bool fading_ = false;
};

}  // namespace tt
