/*
 * Keeps a number within a range and mirrors it in the anchors of a fill and a handle. Setters and
 * pointer input run through Set, which constrains the value, moves the anchors and then notifies;
 * a pointer position first becomes a 0..1 fraction of the track. Reversed directions flip that
 * fraction both when drawing and when reading the pointer, and the two must stay in step.
 */
#include "platform/ui/Slider.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/data/ComponentRegistry.h"

namespace tt {

TT_REGISTER_COMPONENT(Slider);

int Slider::axis() const {
    return direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft
               ? 0
               : 1;
}

bool Slider::reversed() const {
    return direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
}

float Slider::Constrain(float v) const {
    // Sorted first, so a minValue above maxValue still gives Clamp ordered limits.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    // Set refuses NaN, but Fields hands out value_ directly, so one can still arrive that way.
    if (std::isnan(v)) v = lo;
    v = math::Clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::Set(float v, bool notify) {
    if (std::isnan(v)) {
        log::Error("{}: slider value NaN refused", gameObject() ? gameObject()->name : "Slider");
        return;
    }
    // Read through value(), so a stored number outside the range is compared as shown: with a
    // stored 5 in 0..1, setting 1 is no change.
    float before = value();
    value_ = Constrain(v);
    UpdateVisuals();
    if (notify && value_ != before) onValueChanged.Invoke(value_);
}

void Slider::SetValue(float v) {
    Set(v, true);
}
void Slider::SetValueWithoutNotify(float v) {
    Set(v, false);
}

float Slider::normalizedValue() const {
    if (minValue == maxValue) return 0.0f;
    // Holds for a swapped range as well: from 10 to 0, a value of 7.5 gives -2.5 / -10 = 0.25.
    return math::Clamp01((value() - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float n) {
    SetValue(minValue + (maxValue - minValue) * math::Clamp01(n));
}

void Slider::UpdateVisuals() {
    float n = normalizedValue();
    int a = axis();
    if (RectTransform* fill = fillRect.get()) {
        // At 0.3 the fill covers 0..0.3, or 0.7..1 when reversed, with the handle at 0.3 or 0.7.
        fill->anchorMin[a] = reversed() ? 1.0f - n : 0.0f;
        fill->anchorMax[a] = reversed() ? 1.0f : n;
    }
    if (RectTransform* handle = handleRect.get())
        handle->anchorMin[a] = handle->anchorMax[a] = reversed() ? 1.0f - n : n;
}

void Slider::Awake() {
    Selectable::Awake();
    UpdateVisuals();
}

bool Slider::HandlesPointer(PointerEventKind kind) const {
    return kind == PointerEventKind::Drag || Selectable::HandlesPointer(kind);
}

void Slider::OnPointerDown(const PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
    if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::SetFromPointer(Vec2 screen) {
    // The track is the area the fill (or the handle) moves in: its parent's rectangle.
    RectTransform* track = nullptr;
    // The fill's parent is preferred; the handle's serves when the fill is unset or has no parent.
    for (RectTransform* part : {fillRect.get(), handleRect.get()})
        if (!track && part && part->gameObject()->parent())
            track = RectTransform::Of(*part->gameObject()->parent());
    if (!track) track = RectTransform::Of(*gameObject());
    Vec2 local;
    if (!track || !track->ScreenPointToLocal(screen, local)) return;
    Rect r = track->rect();
    int a = axis();
    if (r.size()[a] <= 0.0f) return;
    // On a track from -100 to 100, a pointer at -50 gives 0.25, which becomes 0.75 when reversed.
    float t = math::Clamp01((local[a] - r.min()[a]) / r.size()[a]);
    SetNormalizedValue(reversed() ? 1.0f - t : t);
}

}  // namespace tt
