#pragma once
// The size of the picture the game draws into, in pixels: the window's drawable size, or
// the portrait reference size when there is no window (headless runs, tests).
namespace tt {

class Screen {
public:
    static constexpr int REFERENCE_WIDTH = 1080;
    static constexpr int REFERENCE_HEIGHT = 1920;

    static int width();
    static int height();
    /// False while the window is minimised or has no area: rendering skips those frames.
    static bool visible();

    /// Set by the window as it opens and resizes; tests set odd sizes here.
    static void SetSize(int width, int height);
    static void SetVisible(bool visible);
    /// Back to the reference size, visible.
    static void Reset();
};

}  // namespace tt
