#pragma once
// Where a 2D-layer object sits in its parent's rectangle: anchors, pivot, offset and size.
// Position lives in the object's Transform, so tweens and SetPosition move UI objects like any
// other; the layout keeps the anchored offset in step with it.
#include <array>

#include "platform/core/GameObject.h"
#include "platform/math/Math.h"
#include "platform/ui/Rect.h"

namespace tt {

class RectTransform : public Component {
    TT_COMPONENT(RectTransform)
public:
    /// Corners of the anchor box in the parent's rectangle, 0..1 on each axis.
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    /// The point of this rectangle that sits on the anchored position (0..1 on each axis).
    Vec2 pivot{0.5f, 0.5f};
    /// Size beyond the anchor box (the whole size when both anchors coincide).
    Vec2 sizeDelta{100.0f, 100.0f};

    template <class V>
    void Fields(V& v) {
        v("anchorMin", anchorMin);
        v("anchorMax", anchorMax);
        v("pivot", pivot);
        v("anchoredPosition", anchoredPosition_);
        v("sizeDelta", sizeDelta);
    }

    void OnEnable() override { LayoutNow(); }

    /// Offset of the pivot from the anchors' reference point, in the parent's units. Reflects
    /// moves made through the transform at once.
    Vec2 anchoredPosition() const;
    void SetAnchoredPosition(Vec2 position);
    /// This rectangle in its own units, relative to the pivot.
    Rect rect() const;
    /// Sets sizeDelta so that the rectangle is `size` wide (axis 0) or high (axis 1).
    void SetSizeWithCurrentAnchors(int axis, float size);

    /// Window-pixel corners: bottom left, top left, top right, bottom right.
    std::array<Vec2, 4> ScreenCorners() const;
    /// Window-pixel bounds of the corners.
    Rect screenRect() const;
    /// The point of this rectangle's plane under a window pixel, in its own units; false when
    /// the plane is seen edge-on (a card turned 90 degrees) or collapsed (scale 0).
    bool ScreenPointToLocal(Vec2 screen, Vec2& local) const;
    bool ContainsScreenPoint(Vec2 screen) const;

    /// Places this rectangle in `parentRect` (the parent's rectangle in the parent's units).
    void Layout(const Rect& parentRect);
    /// Lays this element out against its parents now, outside the frame's layout pass (so code
    /// that runs at creation reads the right positions).
    void LayoutNow();

    /// The RectTransform on `go`, or null.
    static RectTransform* Of(const GameObject& go) { return go.GetComponent<RectTransform>(); }

private:
    friend class Canvas;
    /// A root canvas sets its rectangle from the window.
    void Drive(const Rect& rect);

    Vec2 anchoredPosition_{0.0f, 0.0f};
    Rect parentRect_;
    Rect drivenRect_;
    bool driven_ = false;
    // The anchor reference point and local position written by the last layout; a transform
    // that no longer holds that position was moved by someone else.
    Vec2 appliedRef_{0.0f};
    Vec2 writtenLocal_{0.0f};
    bool synced_ = false;
};

}  // namespace tt
