#pragma once
// Where the screens' moving parts are, in canvas units: the size of the canvas an element is
// drawn on, its anchored position on one axis, and tweens of that position. Screens that
// slide parts anchor them at the canvas's bottom left, so the anchored position is the
// screen position in units and a window resize keeps every stored position right.
#include "platform/core/GameObject.h"
#include "platform/math/Math.h"
#include "platform/tween/TweenHandle.h"
#include "platform/ui/Rect.h"
#include "platform/ui/RectTransform.h"

namespace tt {

class UiMotion {
public:
    /// The rectangle of the root canvas above `go`, in canvas units; the reference canvas
    /// (1080 x 1920) when there is none.
    static Rect CanvasRect(const GameObject& go);
    static float ScreenWidth(const GameObject& go) { return CanvasRect(go).width; }
    static float ScreenHeight(const GameObject& go) { return CanvasRect(go).height; }

    static float AnchoredX(const RectTransform& rt) { return rt.anchoredPosition().x; }
    static float AnchoredY(const RectTransform& rt) { return rt.anchoredPosition().y; }
    static void SetAnchoredX(RectTransform& rt, float x);
    static void SetAnchoredY(RectTransform& rt, float y);
    /// Tweens the anchored position on one axis to `end`, the other axis left free.
    static TweenHandle MoveAnchoredX(RectTransform& rt, float end, float duration);
    static TweenHandle MoveAnchoredY(RectTransform& rt, float end, float duration);

    /// The local position under `parent` of a window pixel (origin bottom left).
    static Vec3 PixelsToLocal(const Transform& parent, Vec2 pixels);
};

}  // namespace tt
