/*
 * Turns a button's state change into one colour for a whole group of graphics: the state picks a
 * tint from the button's colour set, the multiplier scales it, and each collected graphic
 * cross-fades to it.
 */
#include "ui/MultiImageButton.h"

#include "platform/core/Log.h"
#include "platform/data/ComponentRegistry.h"

namespace tt {

TT_REGISTER_COMPONENT(MultiImageButton);

MultiImageButton::MultiImageButton() {
    colors.normalColor = Color::White();
    colors.highlightedColor = {0.95f, 0.95f, 0.95f, 1.0f};
    colors.pressedColor = {0.78f, 0.78f, 0.78f, 1.0f};
    colors.selectedColor = Color::White();
    colors.disabledColor = {0.55f, 0.55f, 0.55f, 0.8f};
    colors.fadeDuration = 0.1f;
}

const std::vector<Ref<Graphic>>& MultiImageButton::Graphics() {
    // The flag is set only once there is a target graphic, so an earlier call returns an empty
    // list and a later one can still collect.
    if (!collected_ && targetGraphic) {
        collected_ = true;
        for (Graphic* g : targetGraphic->gameObject()->GetComponentsInChildren<Graphic>(false)) m_graphics.push_back(g);
    }
    return m_graphics;
}

void MultiImageButton::DoStateTransition(SelectionState state, bool instant) {
    if (!gameObject()->activeInHierarchy()) return;
    if (transition != Transition::ColorTint) {
        if (!unsupportedReported_) log::Error("MultiImageButton: transition not supported");
        unsupportedReported_ = true;
        return;
    }
    // The selected state looks like the normal one: a button pressed last keeps no highlight.
    const Color& tint = state == SelectionState::Selected ? colors.normalColor : colors.For(state);
    // Alpha is scaled as well: a disabled alpha of 0.8 with a multiplier of 0.5 fades to 0.4.
    const float k = colors.colorMultiplier;
    ColorTween({tint.r * k, tint.g * k, tint.b * k, tint.a * k}, instant);
}

void MultiImageButton::ColorTween(const Color& targetColor, bool instant) {
    if (!targetGraphic) return;
    for (const Ref<Graphic>& g : Graphics())
        if (g) g->CrossFadeColor(targetColor, instant ? 0.0f : colors.fadeDuration, true, true);
}

}  // namespace tt
