#pragma once
// Turns raw touches, or the mouse where there are none, into gesture callbacks: start, drag
// (every frame and every physics step), end with the drag vector, two-finger pinch and
// rotation, and a flick classification. Aiming does not go through it; it is a reusable reader
// that subscribers attach to.
#include <cstdint>
#include <functional>

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace tt {

class TouchAndTap : public Component {
    TT_COMPONENT(TouchAndTap)
public:
    enum class FlickDirection : int32_t { NONE = 0, UP = 1, DOWN = 2, RIGHT = 3, LEFT = 4 };

    /// Shortest drag vector (in screen widths) that counts as a flick.
    float flickDistance = 30.0f;
    /// A gesture is in progress.
    bool isTouching = false;
    /// Normalised pointer position at the start and at the end of the gesture.
    Vec3 touchStartPos{0.0f};
    Vec3 touchEndPos{0.0f};
    /// Last distance between two fingers, in pixels.
    float distance2Point = 0.0f;
    /// Last angle of the line between two fingers, whole degrees.
    float angle2Point = 0.0f;

    /// At a start, with the pointer position in pixels.
    std::function<void(Vec2)> touchStartAction;
    /// Every frame of a drag, with the normalised drag vector.
    std::function<void(Vec2)> touchStayAction;
    /// Every physics step of a drag, with the normalised drag vector.
    std::function<void(Vec2)> touchFixedStayAction;
    /// At the end, with the normalised drag vector.
    std::function<void(Vec2)> touchEndAction;
    /// Previous minus current two-finger distance, in pixels.
    std::function<void(float)> pinchAction;
    /// Previous minus current two-finger angle, per frame, in (−180, 180].
    std::function<void(float)> rotateAction;
    /// The same per physics step.
    std::function<void(float)> fixedRotateAction;

    template <class V>
    void Fields(V& v) {
        v("flickDistance", flickDistance);
    }

    void Update() override;
    void FixedUpdate() override;

    /// touchEndPos − touchStartPos, x and y.
    Vec2 GetFlickDirection() const;
    FlickDirection GetDirection(Vec2 vec) const;
    /// Angle of pos2 − pos1 in degrees, rounded to a whole number, halves to even.
    static float GetAngle2Point(Vec2 pos1, Vec2 pos2);
    /// (x / screen width, y / screen width, z): both axes in screen widths, so equal drags
    /// count the same either way. Zero while the screen has no width.
    static Vec3 GetMousePos0To1();
    /// `delta` brought into (−180, 180], so a line crossing ±180° turns by a small angle.
    static float WrapAngle(float delta);

private:
    void StartGesture();
    void EndGesture();
    Vec2 DragVector() const;
    /// The interface's selected object is a "UI" control: a press there belongs to it.
    static bool PressBelongsToUI();

    /// The physics-step path's own last angle, so the frame path does not take its delta.
    float fixedAngle2Point_ = 0.0f;
};

template <>
struct EnumNames<TouchAndTap::FlickDirection> {
    static constexpr const char* names[] = {"NONE", "UP", "DOWN", "RIGHT", "LEFT"};
};

}  // namespace tt
