/*
 * Turns queued raw events into one steady snapshot per frame. Push only queues; Update ages last
 * frame's state, applies what it can from the queue and then builds the touch list and pointer
 * that the queries read, and the three steps depend on that order. An event that would change a
 * finger or button a second time in one frame stays queued, so a press and release that arrive
 * together show up on separate frames. The state is process-wide and unlocked, so pushing,
 * updating and querying belong on one thread.
 */
#include "platform/input/Input.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace tt {
namespace {

struct Finger {
    int64_t device = 0;
    Touch touch;
    // The position when the frame began. Deltas are measured from here and not from the previous
    // event: moves from x 10 to 14 to 20 in one frame report 10, not 6.
    Vec2 lastFramePosition{0.0f};
    bool changed = false;  // began, ended or was canceled this frame
    bool ignored = false;  // multi-touch off: another finger is the tracked one
};

bool IsOver(TouchPhase p) { return p == TouchPhase::Ended || p == TouchPhase::Canceled; }

struct State {
    std::vector<InputEvent> pending;
    std::vector<Finger> fingers;  // in the order they went down
    std::vector<Touch> reported;

    Vec2 mouse{0.0f};
    Vec2 mouseLastFrame{0.0f};
    bool held[Input::MOUSE_BUTTONS] = {};
    bool down[Input::MOUSE_BUTTONS] = {};
    bool up[Input::MOUSE_BUTTONS] = {};

    // What the mouse queries report: the real mouse, or the fingers while they are down.
    Vec2 pointer{0.0f};
    bool pointerHeld = false;
    bool pointerDown = false;
    bool pointerUp = false;
};

State& S() {
    static State s;
    return s;
}

Finger* FindFinger(int64_t device) {
    for (Finger& f : S().fingers)
        if (f.device == device) return &f;
    return nullptr;
}

// The lowest id no listed finger holds, ignored fingers included: with 0 and 2 in use the next is
// 1. Ids therefore stay small and are reused once a finger has left the list.
int FreeFingerId() {
    for (int id = 0;; ++id) {
        bool used = std::any_of(S().fingers.begin(), S().fingers.end(),
                                [&](const Finger& f) { return f.touch.fingerId == id; });
        if (!used) return id;
    }
}

// An ended finger stays listed for the one frame that reports its end and is dropped here. This
// has to run before new events are applied, or old phases, deltas and down/up flags would count
// again.
void AgeLastFrame() {
    State& s = S();
    std::erase_if(s.fingers, [](const Finger& f) { return IsOver(f.touch.phase); });
    for (Finger& f : s.fingers) {
        f.touch.phase = TouchPhase::Stationary;
        f.touch.deltaPosition = Vec2(0.0f);
        f.lastFramePosition = f.touch.position;
        f.changed = false;
    }
    for (int b = 0; b < Input::MOUSE_BUTTONS; ++b) s.down[b] = s.up[b] = false;
    s.mouseLastFrame = s.mouse;
}

void MoveFinger(Finger& f, Vec2 position) {
    f.touch.position = position;
    f.touch.deltaPosition = position - f.lastFramePosition;
}

/// Applies one event; false when it must wait for the next frame.
bool ApplyTouch(const InputEvent& e) {
    State& s = S();
    Finger* f = FindFinger(e.finger);
    switch (e.kind) {
        case InputEvent::Kind::TouchDown: {
            if (f && IsOver(f->touch.phase)) return false;  // same id again: next frame
            if (f) {
                MoveFinger(*f, e.position);  // a repeated down is a move
                if (f->touch.phase == TouchPhase::Stationary) f->touch.phase = TouchPhase::Moved;
                return true;
            }
            // Ignored fingers are skipped in both flags: they neither block a new finger nor make
            // it wait.
            bool othersTracked = false, trackedEndedNow = false;
            for (const Finger& o : s.fingers) {
                if (o.ignored) continue;
                othersTracked = othersTracked || !IsOver(o.touch.phase);
                trackedEndedNow = trackedEndedNow || IsOver(o.touch.phase);
            }
            // One finger at a time: a new finger right after the tracked one lifted waits a
            // frame rather than showing two touches at once.
            if (!Input::multiTouchEnabled && !othersTracked && trackedEndedNow) return false;
            Finger n;
            n.device = e.finger;
            n.touch.fingerId = FreeFingerId();
            n.touch.position = e.position;
            n.touch.phase = TouchPhase::Began;
            n.lastFramePosition = e.position;
            n.changed = true;
            // An ignored finger is still listed and followed, so its later events find it and its
            // up removes it.
            n.ignored = !Input::multiTouchEnabled && othersTracked;
            s.fingers.push_back(n);
            return true;
        }
        case InputEvent::Kind::TouchMove:
            if (!f) return true;  // a finger we never saw go down
            // A move behind the finger's own end waits. By the next frame the finger is gone, and
            // the move is then dropped as unknown.
            if (IsOver(f->touch.phase)) return false;
            MoveFinger(*f, e.position);
            if (f->touch.phase == TouchPhase::Stationary) f->touch.phase = TouchPhase::Moved;
            return true;
        case InputEvent::Kind::TouchUp:
        case InputEvent::Kind::TouchCancel:
            // An unknown finger uses the event up (true); one that already ended this frame makes
            // it wait (false).
            if (!f || IsOver(f->touch.phase)) return !f;
            // Down and up in one batch: this frame shows Began, the next clears `changed`, applies
            // the waiting up and shows Ended.
            if (f->changed) return false;  // began this frame: end it next frame
            // A cancel has no position of its own, so the finger keeps its last one; taking the
            // event's zeros would report a jump to the corner.
            if (e.kind == InputEvent::Kind::TouchUp) MoveFinger(*f, e.position);
            f->touch.phase =
                e.kind == InputEvent::Kind::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
            f->changed = true;
            return true;
        default:
            return true;
    }
}

bool ApplyMouse(const InputEvent& e) {
    State& s = S();
    if (e.kind == InputEvent::Kind::MouseMove) {
        s.mouse = e.position;
        return true;
    }
    int b = e.button;
    if (b < 0 || b >= Input::MOUSE_BUTTONS) return true;
    bool press = e.kind == InputEvent::Kind::MouseDown;
    // Tested before the position is taken, so a click that has to wait doesn't move the pointer
    // early.
    if (s.down[b] || s.up[b]) return false;  // changed this frame already
    if (e.hasPosition) s.mouse = e.position;
    // A repeated press or release still moves the pointer but gives no second down or up.
    if (s.held[b] == press) return true;
    s.held[b] = press;
    (press ? s.down : s.up)[b] = true;
    return true;
}

bool IsTouchEvent(const InputEvent& e) {
    return e.kind == InputEvent::Kind::TouchDown || e.kind == InputEvent::Kind::TouchMove ||
           e.kind == InputEvent::Kind::TouchUp || e.kind == InputEvent::Kind::TouchCancel;
}

// Fingers wait independently of each other and of the mouse, while the mouse waits as a whole. For
// left down, left up, move in one batch, the up waits and the move waits behind it, so the release
// still happens at the old position.
void ApplyPending() {
    State& s = S();
    std::vector<InputEvent> waiting;
    std::vector<int64_t> blockedFingers;
    bool mouseBlocked = false;
    // Once one event of a finger (or of the mouse) waits, the later ones wait behind it so
    // their order survives.
    for (const InputEvent& e : s.pending) {
        bool wait;
        if (IsTouchEvent(e)) {
            bool blocked = std::find(blockedFingers.begin(), blockedFingers.end(), e.finger) !=
                           blockedFingers.end();
            wait = blocked || !ApplyTouch(e);
            if (wait && !blocked) blockedFingers.push_back(e.finger);
        } else {
            wait = mouseBlocked || !ApplyMouse(e);
            mouseBlocked = mouseBlocked || wait;
        }
        if (wait) waiting.push_back(e);
    }
    // What waited goes to the front of the queue, ahead of events pushed before the next frame.
    s.pending = std::move(waiting);
}

void BuildSnapshot() {
    State& s = S();
    if (!Input::multiTouchEnabled) {
        // Switched off while several fingers were down: keep the first.
        bool first = true;
        for (Finger& f : s.fingers) {
            if (f.ignored) continue;
            if (!first) f.ignored = true;
            first = false;
        }
    }
    s.reported.clear();
    for (const Finger& f : s.fingers)
        if (!f.ignored) s.reported.push_back(f.touch);

    // pointerHeld still has last frame's value here. Comparing it with the new one gives the down
    // and up edges, so a second finger landing while the first is held is no new press.
    bool wasHeld = s.pointerHeld;
    if (!s.reported.empty()) {
        // The front is the oldest reported finger. One that ended this frame is still listed, so
        // on the frame of the release the pointer is where it lifted.
        s.pointer = s.reported.front().position;
        s.pointerHeld = std::any_of(s.reported.begin(), s.reported.end(),
                                    [](const Touch& t) { return !IsOver(t.phase); });
    } else {
        s.pointer = s.mouse;
        s.pointerHeld = s.held[0];
        // up[0] is tested too, because on the release frame the button is no longer held but the
        // Ended touch must still be reported.
        if (Input::mouseAsTouch && (s.held[0] || s.up[0])) {
            Touch t;
            t.fingerId = 0;
            t.isMouse = true;
            t.position = s.mouse;
            // On the frame of the press the delta is zero, so hovering before the click doesn't
            // count as dragging.
            t.deltaPosition = s.down[0] ? Vec2(0.0f) : s.mouse - s.mouseLastFrame;
            t.phase = s.down[0]                           ? TouchPhase::Began
                      : s.up[0]                           ? TouchPhase::Ended
                      : t.deltaPosition != Vec2(0.0f)     ? TouchPhase::Moved
                                                          : TouchPhase::Stationary;
            s.reported.push_back(t);
        }
    }
    s.pointerDown = s.pointerHeld && !wasHeld;
    s.pointerUp = !s.pointerHeld && wasHeld;
}

bool ValidButton(int button) {
    if (button >= 0 && button < Input::MOUSE_BUTTONS) return true;
    log::Error("Input: no mouse button {}", button);
    return false;
}

}  // namespace

int Input::touchCount() { return static_cast<int>(S().reported.size()); }

Touch Input::GetTouch(int index) {
    const auto& r = S().reported;
    if (index < 0 || index >= static_cast<int>(r.size())) {
        log::Error("Input::GetTouch({}): only {} touches this frame", index, r.size());
        return {};
    }
    return r[static_cast<size_t>(index)];
}

// Refers to the shared list itself, which the next Update rebuilds; copy it to keep touches across
// frames.
const std::vector<Touch>& Input::touches() { return S().reported; }

Vec3 Input::mousePosition() { return Vec3(S().pointer, 0.0f); }

bool Input::GetMouseButton(int button) {
    if (!ValidButton(button)) return false;
    // Button 0 follows the pointer, so a finger acts as the left button; the other buttons come
    // from the mouse alone.
    return button == 0 ? S().pointerHeld : S().held[button];
}

bool Input::GetMouseButtonDown(int button) {
    if (!ValidButton(button)) return false;
    return button == 0 ? S().pointerDown : S().down[button];
}

bool Input::GetMouseButtonUp(int button) {
    if (!ValidButton(button)) return false;
    return button == 0 ? S().pointerUp : S().up[button];
}

void Input::Update() {
    AgeLastFrame();
    ApplyPending();
    BuildSnapshot();
}

// multiTouchEnabled and mouseAsTouch lie outside State and keep their values.
void Input::Reset() { S() = State{}; }

void Input::Push(const InputEvent& event) { S().pending.push_back(event); }

}  // namespace tt
