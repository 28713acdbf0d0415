/*
 * Turns mouse and touch input into drag, pinch and rotate callbacks. Update picks the path by
 * touch count: the mouse or a single finger runs a gesture from StartGesture to EndGesture, with
 * isTouching marking it as open, while two or more fingers feed pinch and rotation from the first
 * two touches. FixedUpdate reports drags and turns again at the physics rate and keeps its own
 * last angle. Drag positions are measured in screen widths.
 */
#include "weapons/TouchAndTap.h"

#include <cmath>

#include "game/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/data/ProjectSettings.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"
#include "platform/ui/EventSystem.h"

namespace tt {

TT_REGISTER_COMPONENT(TouchAndTap);

namespace {
constexpr float RAD_TO_DEG = 57.29578f;

bool Screenless() { return Screen::width() <= 0; }

/// No finger down: the mouse drives the gesture, also when the input layer reports its button
/// as touch 0.
bool MouseOnly(int count) { return count == 0 || (count == 1 && Input::GetTouch(0).isMouse); }
}  // namespace

// Both axes are divided by the width, so equal finger travel gives equal values either way. On a
// 1080 × 1920 screen the point (540, 1920) becomes (0.5, 1.78), so y can exceed 1.
Vec3 TouchAndTap::GetMousePos0To1() {
    const int width = Screen::width();
    if (width <= 0) return Vec3(0.0f);
    const Vec3 p = Input::mousePosition();
    const auto w = static_cast<float>(width);
    return Vec3(p.x / w, p.y / w, p.z);
}

Vec2 TouchAndTap::DragVector() const {
    const Vec3 p = GetMousePos0To1();
    return Vec2(p.x - touchStartPos.x, p.y - touchStartPos.y);
}

// Brings a difference of two angles into the range above -180 up to 180, the short way round.
// Going from 179 to -179 degrees, stored minus new is 358, which becomes -2. Non-finite input
// gives 0.
float TouchAndTap::WrapAngle(float delta) {
    if (!std::isfinite(delta)) return 0.0f;
    float wrapped = std::fmod(delta, 360.0f);
    if (wrapped > 180.0f) wrapped -= 360.0f;
    if (wrapped <= -180.0f) wrapped += 360.0f;
    return wrapped;
}

// Whole degrees from pos1 to pos2. Callers store the rounded value as the next baseline, so slow
// turns are not lost: the steps add up to the whole turn.
float TouchAndTap::GetAngle2Point(Vec2 pos1, Vec2 pos2) {
    const float degrees = std::atan2(pos2.y - pos1.y, pos2.x - pos1.x) * RAD_TO_DEG;
    // rint rounds halves to the even neighbour in the default rounding mode.
    return static_cast<float>(std::rint(static_cast<double>(degrees)));
}

void TouchAndTap::Update() {
    if (Screenless()) return;
    const int count = Input::touchCount();
    if (MouseOnly(count)) {
        if (Input::GetMouseButtonDown(0)) StartGesture();
        // A press that the UI took never opened a gesture, so its hold and release are ignored
        // here.
        if (!isTouching) return;
        // Runs on the press frame too, right after StartGesture, and on each held frame even if
        // the mouse is still.
        if (Input::GetMouseButton(0) && touchStayAction) touchStayAction(DragVector());
        if (Input::GetMouseButtonUp(0)) EndGesture();
        return;
    }
    if (count == 1) {
        const Touch touch = Input::GetTouch(0);
        if (touch.phase == TouchPhase::Began) StartGesture();
        if (!isTouching) return;
        if (touch.phase == TouchPhase::Moved && touchStayAction) touchStayAction(DragVector());
        if (touch.phase == TouchPhase::Ended) EndGesture();
        return;
    }
    const Vec2 a = Input::GetTouch(0).position;
    const Touch b = Input::GetTouch(1);
    // The second finger's landing sets the baselines, so the first move reports a change and not
    // the full distance or angle.
    if (b.phase == TouchPhase::Began) {
        distance2Point = glm::length(a - b.position);
        angle2Point = GetAngle2Point(a, b.position);
        // Update and FixedUpdate run at different rates; with one shared baseline, each would
        // swallow steps the other still has to report.
        fixedAngle2Point_ = angle2Point;
    }
    if (b.phase == TouchPhase::Moved) {
        const float d = glm::length(a - b.position);
        // Positive as the fingers close: from 300 to 280 pixels reports 20.
        if (pinchAction) pinchAction(distance2Point - d);
        distance2Point = d;
        const float angle = GetAngle2Point(a, b.position);
        // Stored minus new: from 30 to 25 degrees reports 5.
        if (rotateAction) rotateAction(WrapAngle(angle2Point - angle));
        angle2Point = angle;
    }
    if (b.phase == TouchPhase::Ended) distance2Point = 0.0f;
}

void TouchAndTap::FixedUpdate() {
    if (Screenless()) return;
    const int count = Input::touchCount();
    if (count >= 2) {
        const Vec2 a = Input::GetTouch(0).position;
        const Touch b = Input::GetTouch(1);
        if (b.phase != TouchPhase::Moved) return;
        const float angle = GetAngle2Point(a, b.position);
        if (fixedRotateAction) fixedRotateAction(WrapAngle(fixedAngle2Point_ - angle));
        fixedAngle2Point_ = angle;
        return;
    }
    // At most one touch is left here, and MouseOnly is tested first, so GetTouch(0) is read in
    // this line only when a real finger is down.
    const bool dragging = MouseOnly(count) ? Input::GetMouseButton(0) : Input::GetTouch(0).phase == TouchPhase::Moved;
    if (dragging && touchFixedStayAction) touchFixedStayAction(DragVector());
}

// Goes by the event system's selected object, not by what lies under the pointer. Without a game
// manager no press is held back.
bool TouchAndTap::PressBelongsToUI() {
    if (!GameManager::Instance()) return false;
    const EventSystem* events = EventSystem::Current();
    const GameObject* selected = events ? events->currentSelectedGameObject() : nullptr;
    return selected && selected->layer == ProjectSettings::Get().NameToLayer("UI");
}

void TouchAndTap::StartGesture() {
    if (PressBelongsToUI()) return;
    touchEndPos = Vec3(0.0f);
    touchStartPos = GetMousePos0To1();
    const Vec3 pixels = Input::mousePosition();
    // The start callback gets pixels, whereas the stay and end callbacks get offsets in screen
    // widths.
    if (touchStartAction) touchStartAction(Vec2(pixels.x, pixels.y));
    isTouching = true;
}

void TouchAndTap::EndGesture() {
    touchEndPos = GetMousePos0To1();
    if (touchEndAction) touchEndAction(Vec2(touchEndPos.x - touchStartPos.x, touchEndPos.y - touchStartPos.y));
    // Cleared last, so the end callback still sees the gesture as open.
    isTouching = false;
}

// Meaningful once EndGesture has run; StartGesture zeroes the end point until then.
Vec2 TouchAndTap::GetFlickDirection() const {
    return Vec2(touchEndPos.x - touchStartPos.x, touchEndPos.y - touchStartPos.y);
}

// The longer axis decides. With flickDistance at 0.2, (0.3, -0.1) has length 0.32 and gives RIGHT,
// while (0.1, 0.1) is too short. An exact diagonal gives NONE at any length.
TouchAndTap::FlickDirection TouchAndTap::GetDirection(Vec2 vec) const {
    if (glm::length(vec) < flickDistance) return FlickDirection::NONE;
    const float ax = std::abs(vec.x);
    const float ay = std::abs(vec.y);
    if (ay < ax) {
        if (vec.x > 0.0f) return FlickDirection::RIGHT;
        if (vec.x < 0.0f) return FlickDirection::LEFT;
    } else if (ay > ax) {
        if (vec.y > 0.0f) return FlickDirection::UP;
        if (vec.y < 0.0f) return FlickDirection::DOWN;
    }
    return FlickDirection::NONE;
}

}  // namespace tt
