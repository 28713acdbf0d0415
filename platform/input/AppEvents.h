#pragma once
// The app going to the background (or losing focus on a desktop) and coming back. The
// window's event pump calls Pause/Resume; the game listens to save its state and mute. The
// developer's key for the debug overlays (F3 in a window) arrives the same way.
#include <functional>

namespace tt {

class AppEvents {
public:
    using Listener = std::function<void()>;

    /// Adds a listener; returns an id for Remove.
    static int OnPause(Listener listener);
    static int OnResume(Listener listener);
    static int OnDebugToggle(Listener listener);
    static void Remove(int id);
    static void RemoveAll();

    /// Tells every pause listener, once per pause: a second Pause before Resume is ignored.
    static void Pause();
    static void Resume();
    static bool paused();
    /// Tells every debug-toggle listener, once per key press.
    static void DebugToggle();
};

}  // namespace tt
