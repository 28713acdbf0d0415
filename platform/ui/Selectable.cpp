/*
 * Turns pointer and selection events into one visible state and tints a graphic to match. The
 * handlers set flags, currentSelectionState ranks them, and Transit compares the result with the
 * state last shown before it calls DoStateTransition, so the call made each frame starts no new
 * fade while nothing changes. Enabling and disabling skip that comparison and apply the look at
 * once.
 */
#include "platform/ui/Selectable.h"

#include "platform/core/Scene.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"

namespace tt {

const Color& ColorBlock::For(SelectionState state) const {
    switch (state) {
        case SelectionState::Highlighted:
            return highlightedColor;
        case SelectionState::Pressed:
            return pressedColor;
        case SelectionState::Selected:
            return selectedColor;
        case SelectionState::Disabled:
            return disabledColor;
        case SelectionState::Normal:
            break;
    }
    return normalColor;
}

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::InteractableAt(*gameObject());
}

SelectionState Selectable::currentSelectionState() const {
    // The order of these tests is the priority: disabled hides a held press, and a selected
    // control under the pointer shows Selected. The flags are left as they are, so the earlier
    // look returns once the control is interactable again.
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pointerDown_) return SelectionState::Pressed;
    if (hasSelection_) return SelectionState::Selected;
    if (pointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::DoStateTransition(SelectionState state, bool instant) {
    if (transition != Transition::ColorTint) return;
    Graphic* g = targetGraphic ? targetGraphic.get() : GetComponent<Graphic>();
    if (!g) return;
    Color tint = colors.For(state);
    float k = colors.colorMultiplier;
    // The multiplier scales alpha too: a disabled alpha of 0.5 with a multiplier of 2 becomes 1.
    tint = {tint.r * k, tint.g * k, tint.b * k, tint.a * k};
    g->CrossFadeColor(tint, instant ? 0.0f : colors.fadeDuration, true, true);
}

void Selectable::Transit(bool instant) {
    SelectionState state = currentSelectionState();
    // An instant call goes through even for an unchanged state: shown_ starts as Normal, so the
    // first enable would otherwise leave the normal tint unapplied.
    if (!instant && state == shown_) return;
    shown_ = state;
    DoStateTransition(state, instant);
}

void Selectable::RefreshState() {
    Transit(false);
}

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    Transit(true);
}

void Selectable::OnDisable() {
    // Dropped so that a control switched off while held does not come back pressed.
    pointerInside_ = pointerDown_ = false;
    if (hasSelection_) {
        // The selection is cleared only while it still points at this object, so another control's
        // selection survives.
        if (EventSystem* es = scene() ? scene()->FindSystem<EventSystem>() : nullptr)
            if (es->currentSelectedGameObject() == gameObject()) es->SetSelectedGameObject(nullptr);
        hasSelection_ = false;
    }
    shown_ = SelectionState::Normal;
    // Set directly instead of through Transit, because currentSelectionState answers Disabled for
    // a component that is not enabled.
    DoStateTransition(SelectionState::Normal, true);
}

bool Selectable::HandlesPointer(PointerEventKind kind) const {
    return kind == PointerEventKind::Hover || kind == PointerEventKind::Press ||
           kind == PointerEventKind::Select;
}

// Pointer and selection events only note what happened; RefreshState shows the resulting
// state once per frame, so a press (enter, select, down in one go) fades straight to Pressed.
void Selectable::OnPointerEnter(const PointerEventData&) {
    pointerInside_ = true;
}
void Selectable::OnPointerExit(const PointerEventData&) {
    pointerInside_ = false;
}

void Selectable::OnPointerDown(const PointerEventData&) {
    pointerDown_ = true;
    // The press is noted even on a control that is not interactable, but such a control does not
    // take the selection.
    if (IsInteractable())
        if (EventSystem* es = scene() ? &scene()->System<EventSystem>() : nullptr)
            es->SetSelectedGameObject(gameObject());
}

void Selectable::OnPointerUp(const PointerEventData&) {
    pointerDown_ = false;
}
void Selectable::OnSelect() {
    hasSelection_ = true;
}
void Selectable::OnDeselect() {
    hasSelection_ = false;
}

}  // namespace tt
