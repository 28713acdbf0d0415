#pragma once
// Touches and the mouse as the game reads them: a snapshot taken once per frame by
// Input::Update() from the events that arrived since (SDL's or injected ones). Positions are
// window pixels with the origin at the bottom left.
#include <cstdint>
#include <vector>

#include "platform/math/Math.h"

namespace tt {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{0.0f};
    /// Movement since the previous frame.
    Vec2 deltaPosition{0.0f};
    TouchPhase phase = TouchPhase::Began;
    /// Made from the left mouse button (Input::mouseAsTouch): a held button is a drag even on
    /// frames where the pointer stands still, which a finger reports as Stationary.
    bool isMouse = false;
};

/// One raw event as the window or the injector delivers it.
struct InputEvent {
    enum class Kind { TouchDown, TouchMove, TouchUp, TouchCancel, MouseMove, MouseDown, MouseUp };
    Kind kind = Kind::MouseMove;
    int64_t finger = 0;  // the device's finger id (touch kinds)
    int button = 0;      // 0 left, 1 right, 2 middle (mouse button kinds)
    Vec2 position{0.0f};
    /// False: a mouse button event at the pointer's current position.
    bool hasPosition = true;
};

class Input {
public:
    static constexpr int MOUSE_BUTTONS = 3;

    static int touchCount();
    /// Touch `index` of this frame, in the order the fingers went down; a default touch
    /// (logged) when there is no such touch.
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();

    /// The pointer: the mouse, or the first finger while fingers are down.
    static Vec3 mousePosition();
    /// Held this frame.
    static bool GetMouseButton(int button);
    /// Went down / up this frame.
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);

    /// Off: one touch at a time; fingers that go down while one is tracked are ignored for
    /// their whole life.
    static inline bool multiTouchEnabled = true;
    /// While no finger is down, the left mouse button is reported as touch 0 (desktop play).
    static inline bool mouseAsTouch = true;

    /// Takes the events queued since the last call and builds this frame's snapshot. A
    /// finger or button that changes twice within one frame keeps its second change for the
    /// next frame, so a quick tap is still seen going down and then up.
    static void Update();
    /// Forgets every touch, button and queued event (tests, scene changes).
    static void Reset();

private:
    friend class InputInjector;
    static void Push(const InputEvent& event);
};

}  // namespace tt
