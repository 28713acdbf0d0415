#pragma once
// A viewport that its content slides in when dragged, with inertia, an elastic edge and
// optional snapping to evenly spaced stops (a selection strip).
#include <cstdint>

#include "platform/ui/PointerHandler.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIEvent.h"

namespace tt {

enum class MovementType : int32_t { Unrestricted, Elastic, Clamped };
template <>
struct EnumNames<MovementType> {
    static constexpr const char* names[] = {"Unrestricted", "Elastic", "Clamped"};
};

class ScrollRect : public Component, public PointerHandler {
    TT_COMPONENT(ScrollRect)
public:
    Ref<RectTransform> content;
    /// The visible window; none: this object's own rectangle.
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = false;
    MovementType movementType = MovementType::Elastic;
    /// Seconds an elastic edge takes to spring back.
    float elasticity = 0.1f;
    bool inertia = true;
    /// Share of the speed kept after one second of gliding.
    float decelerationRate = 0.135f;
    /// More than 1: once released and slow, the horizontal position settles on the nearest of
    /// this many evenly spaced stops (0, 1/(n-1), ..., 1).
    int32_t snapCount = 0;
    /// How fast snapping closes the distance (per second, exponential).
    float snapSharpness = 12.0f;
    /// Units per second in the viewport's space.
    Vec2 velocity{0.0f};
    /// Told the normalised position whenever the content moved.
    UIEvent<Vec2> onValueChanged;

    template <class V>
    void Fields(V& v) {
        v("content", content);
        v("viewport", viewport);
        v("horizontal", horizontal);
        v("vertical", vertical);
        v("movementType", movementType);
        v("elasticity", elasticity);
        v("inertia", inertia);
        v("decelerationRate", decelerationRate);
        v("snapCount", snapCount);
        v("snapSharpness", snapSharpness);
    }

    /// 0 shows the content's left (bottom) end, 1 its right (top) end.
    Vec2 normalizedPosition() const;
    void SetNormalizedPosition(Vec2 position);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    void SetHorizontalNormalizedPosition(float x);
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetVerticalNormalizedPosition(float y);
    /// The horizontal position that puts the middle of `item` (inside the content) in the
    /// middle of the viewport.
    float HorizontalPositionCentering(const RectTransform& item) const;
    /// The snapping stop nearest to the current horizontal position (0 without snapping).
    int nearestSnapIndex() const;
    void StopMovement() { velocity = Vec2(0.0f); }
    bool isDragging() const { return dragging_; }

    /// Glides, springs back and snaps; the 2D layer calls it each frame on the unscaled clock.
    void Tick(float unscaledDelta);

    void OnDisable() override;
    bool HandlesPointer(PointerEventKind kind) const override {
        return kind == PointerEventKind::Drag;
    }
    void OnBeginDrag(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnEndDrag(const PointerEventData& e) override;

private:
    RectTransform* View() const;
    Rect ViewBounds() const;
    /// The content's rectangle in the viewport's units.
    Rect ContentBounds() const;
    /// Moves the content so its lower-left corner sits at `position` (viewport units).
    void SetContentPosition(Vec2 position);
    /// How far the content must move, after moving by `delta`, to fill the viewport again.
    Vec2 CalculateOffset(Vec2 delta) const;
    bool PointerToView(Vec2 screen, Vec2& local) const;

    bool dragging_ = false;
    Vec2 pointerStart_{0.0f};
    Vec2 contentStart_{0.0f};
    Vec2 previousPosition_{0.0f};
    bool havePrevious_ = false;
};

}  // namespace tt
