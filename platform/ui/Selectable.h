#pragma once
// Base of the controls a player touches (buttons, sliders): the interactable flag, the
// normal / highlighted / pressed / selected / disabled states and their colour tints.
#include <cstdint>

#include "platform/core/GameObject.h"
#include "platform/data/Fields.h"
#include "platform/math/Math.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerHandler.h"

namespace tt {

enum class Transition : int32_t { None, ColorTint };
template <>
struct EnumNames<Transition> {
    static constexpr const char* names[] = {"None", "ColorTint"};
};

enum class SelectionState : int32_t { Normal, Highlighted, Pressed, Selected, Disabled };

/// The tints of a colour-tint transition.
struct ColorBlock {
    Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1.0f;
    /// Seconds of each cross-fade, on the unscaled clock.
    float fadeDuration = 0.1f;

    template <class V>
    void Fields(V& v) {
        v("normalColor", normalColor);
        v("highlightedColor", highlightedColor);
        v("pressedColor", pressedColor);
        v("selectedColor", selectedColor);
        v("disabledColor", disabledColor);
        v("colorMultiplier", colorMultiplier);
        v("fadeDuration", fadeDuration);
    }
    /// The tint of `state`.
    const Color& For(SelectionState state) const;
};

class Selectable : public Component, public PointerHandler {
public:
    bool interactable = true;
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    /// The graphic the tint goes to; the first graphic on this object when left empty.
    Ref<Graphic> targetGraphic;

    /// The own flag, the object active and this enabled, and no canvas group above forbidding it.
    bool IsInteractable() const;
    SelectionState currentSelectionState() const;
    /// Applies the look of `state`. Controls that tint several graphics override it.
    virtual void DoStateTransition(SelectionState state, bool instant);
    /// Moves to the look of the current state if it changed. The 2D layer calls it each frame,
    /// so presses and flag changes made anywhere show by the frame's drawing.
    void RefreshState();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    bool HandlesPointer(PointerEventKind kind) const override;
    void OnPointerEnter(const PointerEventData&) override;
    void OnPointerExit(const PointerEventData&) override;
    void OnPointerDown(const PointerEventData&) override;
    void OnPointerUp(const PointerEventData&) override;
    void OnSelect() override;
    void OnDeselect() override;

protected:
    template <class V>
    void SelectableFields(V& v) {
        v("interactable", interactable);
        v("transition", transition);
        v("colors", colors);
        v("targetGraphic", targetGraphic);
    }
    /// Shows the current state: at once when `instant`, else by a fade if the state changed.
    void Transit(bool instant);
    bool isPointerDown() const { return pointerDown_; }

private:
    bool pointerInside_ = false;
    bool pointerDown_ = false;
    bool hasSelection_ = false;
    SelectionState shown_ = SelectionState::Normal;
};

}  // namespace tt
