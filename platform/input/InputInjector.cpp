/*
 * Wraps each call in an InputEvent and hands it to Input's queue through Push, which is private
 * and open to this class as a friend. Nothing changes for the game until the next Input::Update.
 * Positions are tested first, because a NaN or infinity would carry on into the deltas and the
 * pointer.
 */
#include "platform/input/InputInjector.h"

#include "platform/core/Log.h"
#include "platform/input/Input.h"

namespace tt {
namespace {

// `what` names the calling method in the log line, so a bad position can be traced to its call.
bool Usable(const char* what, Vec2 pixels) {
    if (math::IsFinite(pixels)) return true;
    log::Error("InputInjector::{}: position is not a number; event dropped", what);
    return false;
}

InputEvent TouchEvent(InputEvent::Kind kind, int64_t finger, Vec2 pixels) {
    InputEvent e;
    e.kind = kind;
    e.finger = finger;
    e.position = pixels;
    return e;
}

}  // namespace

void InputInjector::TouchDown(int64_t finger, Vec2 pixels) {
    if (Usable("TouchDown", pixels)) Input::Push(TouchEvent(InputEvent::Kind::TouchDown, finger, pixels));
}

void InputInjector::TouchMove(int64_t finger, Vec2 pixels) {
    if (Usable("TouchMove", pixels)) Input::Push(TouchEvent(InputEvent::Kind::TouchMove, finger, pixels));
}

void InputInjector::TouchUp(int64_t finger, Vec2 pixels) {
    if (Usable("TouchUp", pixels)) Input::Push(TouchEvent(InputEvent::Kind::TouchUp, finger, pixels));
}

void InputInjector::TouchCancel(int64_t finger) {
    Input::Push(TouchEvent(InputEvent::Kind::TouchCancel, finger, Vec2(0.0f)));
}

void InputInjector::MouseMove(Vec2 pixels) {
    if (!Usable("MouseMove", pixels)) return;
    InputEvent e;
    e.kind = InputEvent::Kind::MouseMove;
    e.position = pixels;
    Input::Push(e);
}

void InputInjector::MouseButton(int button, bool down) {
    InputEvent e;
    e.kind = down ? InputEvent::Kind::MouseDown : InputEvent::Kind::MouseUp;
    e.button = button;
    // Makes Input keep the pointer where it is; otherwise the event's default position of (0, 0)
    // would be taken.
    e.hasPosition = false;
    Input::Push(e);
}

// hasPosition keeps its default of true, so position and button change travel as one event, and a
// click that must wait a frame keeps its own position.
void InputInjector::MouseButtonAt(int button, bool down, Vec2 pixels) {
    if (!Usable("MouseButtonAt", pixels)) return;
    InputEvent e;
    e.kind = down ? InputEvent::Kind::MouseDown : InputEvent::Kind::MouseUp;
    e.button = button;
    e.position = pixels;
    Input::Push(e);
}

}  // namespace tt
