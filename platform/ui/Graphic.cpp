#include "platform/ui/Graphic.h"

namespace tt {

RectTransform* Graphic::rectTransform() const {
    // Looked up once and kept: every drawn graphic asks for it every frame.
    if (!rectTransform_) rectTransform_ = RectTransform::Of(*gameObject());
    return rectTransform_.get();
}

void Graphic::CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale,
                             bool useAlpha) {
    Color to = target;
    if (!useAlpha) to.a = tint_.a;
    if (!(duration > 0.0f)) {  // also NaN
        tint_ = to;
        fading_ = false;
        return;
    }
    fadeFrom_ = tint_;
    fadeTo_ = to;
    fadeElapsed_ = 0.0f;
    fadeDuration_ = duration;
    fadeUnscaled_ = ignoreTimeScale;
    fading_ = true;
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    Color to = tint_;
    to.a = alpha;
    CrossFadeColor(to, duration, ignoreTimeScale, true);
}

void Graphic::AdvanceFade(float scaledDelta, float unscaledDelta) {
    if (!fading_) return;
    fadeElapsed_ += fadeUnscaled_ ? unscaledDelta : scaledDelta;
    float t = math::Clamp01(fadeElapsed_ / fadeDuration_);
    tint_ = math::Lerp(fadeFrom_, fadeTo_, t);
    if (t >= 1.0f) fading_ = false;
}

void Graphic::OnDisable() {
    // A fade does not run on while hidden; the tint keeps where it got to.
    fading_ = false;
}

}  // namespace tt
