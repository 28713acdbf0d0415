#pragma once
// Easing curves: map the linear progress of a tween (0 at its start, 1 at its end) to the
// share of the way its value has moved.
#include <string_view>

namespace tt {

template <class E>
struct EnumNames;

/// Values are stored in data files by name (see EnumNames<Ease>); append new ones at the end.
enum class Ease : int {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InExpo,
    OutExpo,
    InOutExpo,
    InBack,
    OutBack,
};

/// The curve of every tween that sets none: starts briskly and settles softly, which reads
/// well for the short UI and pickup motions that leave the easing alone.
inline constexpr Ease DEFAULT_EASE = Ease::OutQuad;

/// The eased progress at `t`; exact 0 at 0 and 1 at 1. `t` outside [0, 1] is clamped. The
/// Back curves overshoot past 1 (OutBack) or dip below 0 (InBack) on the way.
float EaseValue(Ease ease, float t);

/// The curve named `name` ("OutQuad"); an unknown name logs one error and gives `fallback`.
Ease EaseFromName(std::string_view name, Ease fallback = DEFAULT_EASE);
const char* EaseName(Ease ease);

template <>
struct EnumNames<Ease> {
    static constexpr const char* names[] = {
        "Linear", "InSine", "OutSine", "InOutSine", "InQuad",  "OutQuad",
        "InOutQuad", "InExpo", "OutExpo", "InOutExpo", "InBack", "OutBack",
    };
};

}  // namespace tt
