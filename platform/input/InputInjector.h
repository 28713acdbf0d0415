#pragma once
// The one door through which touches and clicks enter the game: the window's event pump,
// tests and the built-in player all call these. Events take effect at the next Input::Update.
#include <cstdint>

#include "platform/math/Math.h"

namespace tt {

class InputInjector {
public:
    /// `finger` is any id that stays the same while the finger is down.
    static void TouchDown(int64_t finger, Vec2 pixels);
    static void TouchMove(int64_t finger, Vec2 pixels);
    static void TouchUp(int64_t finger, Vec2 pixels);
    static void TouchCancel(int64_t finger);
    static void MouseMove(Vec2 pixels);
    /// Presses or releases `button` at the pointer's last position.
    static void MouseButton(int button, bool down);
    /// Moves the pointer to `pixels`, then presses or releases there.
    static void MouseButtonAt(int button, bool down, Vec2 pixels);
};

}  // namespace tt
