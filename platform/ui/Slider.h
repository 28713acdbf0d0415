#pragma once
// A value between a minimum and a maximum shown as a fill and a handle (the loading gauge);
// dragging it sets the value.
#include <cstdint>

#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvent.h"

namespace tt {

enum class SliderDirection : int32_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
template <>
struct EnumNames<SliderDirection> {
    static constexpr const char* names[] = {"LeftToRight", "RightToLeft", "BottomToTop",
                                            "TopToBottom"};
};

class Slider : public Selectable {
    TT_COMPONENT(Slider)
public:
    /// Stretched from the start to the value (its anchors on the slider's axis are driven).
    Ref<RectTransform> fillRect;
    /// Placed at the value (its anchors on the slider's axis are driven).
    Ref<RectTransform> handleRect;
    SliderDirection direction = SliderDirection::LeftToRight;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    UIEvent<float> onValueChanged;

    template <class V>
    void Fields(V& v) {
        SelectableFields(v);
        v("fillRect", fillRect);
        v("handleRect", handleRect);
        v("direction", direction);
        v("minValue", minValue);
        v("maxValue", maxValue);
        v("wholeNumbers", wholeNumbers);
        v("value", value_);
    }

    /// Within minValue..maxValue (a whole number with wholeNumbers).
    float value() const { return Constrain(value_); }
    /// Clamps, then tells onValueChanged when the value changed. A NaN is refused with an
    /// error line.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    /// The value as 0..1 between minValue and maxValue.
    float normalizedValue() const;
    void SetNormalizedValue(float n);
    /// Drives the fill and handle anchors from the value (the 2D layer calls it each frame).
    void UpdateVisuals();

    void Awake() override;
    bool HandlesPointer(PointerEventKind kind) const override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;

private:
    float Constrain(float v) const;
    void Set(float v, bool notify);
    void SetFromPointer(Vec2 screen);
    int axis() const;
    bool reversed() const;

    float value_ = 0.0f;
};

}  // namespace tt
