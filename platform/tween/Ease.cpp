#include "platform/tween/Ease.h"

#include <cmath>
#include <iterator>

#include "platform/core/Log.h"
#include "platform/math/Math.h"

namespace tt {
namespace {

constexpr float BACK_OVERSHOOT = 1.70158f;  // about a 10% overshoot
constexpr float HALF_PI = math::PI * 0.5f;

}  // namespace

float EaseValue(Ease ease, float t) {
    t = math::Clamp01(t);
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1.0f - std::cos(t * HALF_PI);
        case Ease::OutSine: return std::sin(t * HALF_PI);
        case Ease::InOutSine: return 0.5f * (1.0f - std::cos(t * math::PI));
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2.0f - t);
        case Ease::InOutQuad: {
            if (t < 0.5f) return 2.0f * t * t;
            float u = 2.0f - 2.0f * t;
            return 1.0f - 0.5f * u * u;
        }
        // The exponential curves never reach their ends by formula; pin them so a tween
        // lands exactly on its start and end values.
        case Ease::InExpo: return t <= 0.0f ? 0.0f : std::exp2(10.0f * t - 10.0f);
        case Ease::OutExpo: return t >= 1.0f ? 1.0f : 1.0f - std::exp2(-10.0f * t);
        case Ease::InOutExpo: {
            if (t <= 0.0f) return 0.0f;
            if (t >= 1.0f) return 1.0f;
            return t < 0.5f ? 0.5f * std::exp2(20.0f * t - 10.0f)
                            : 1.0f - 0.5f * std::exp2(10.0f - 20.0f * t);
        }
        case Ease::InBack: return t * t * ((BACK_OVERSHOOT + 1.0f) * t - BACK_OVERSHOOT);
        case Ease::OutBack: {
            float u = t - 1.0f;
            return 1.0f + u * u * ((BACK_OVERSHOOT + 1.0f) * u + BACK_OVERSHOOT);
        }
    }
    // A value cast from bad data: behave like a tween that set no curve.
    return EaseValue(DEFAULT_EASE, t);
}

Ease EaseFromName(std::string_view name, Ease fallback) {
    const auto& names = EnumNames<Ease>::names;
    for (size_t i = 0; i < std::size(names); ++i)
        if (name == names[i]) return static_cast<Ease>(i);
    log::Error("tween: unknown easing \"{}\", using {}", name, EaseName(fallback));
    return fallback;
}

const char* EaseName(Ease ease) {
    const auto& names = EnumNames<Ease>::names;
    auto i = static_cast<size_t>(ease);
    return i < std::size(names) ? names[i] : "?";
}

}  // namespace tt
