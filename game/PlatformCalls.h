#pragma once
// Platform services the game uses whose platform side is not in the tree yet. Each is one
// call here, so wiring it to the platform later touches this file only.
#include <functional>

namespace tt {

class PlatformCalls {
public:
    /// The platform's splash screen: started once, then asked each frame whether it has
    /// finished. Without one installed (headless runs, tests) it has finished at once.
    static void StartSplash();
    static bool SplashFinished();
    /// Installs the window's splash (the app does; empty functions remove it).
    static void SetSplash(std::function<void()> start, std::function<bool()> finished);
};

}  // namespace tt
