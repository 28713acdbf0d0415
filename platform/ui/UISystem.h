#pragma once
// The 2D layer's frame: lays out every root canvas, steps tint fades and scroll views, and
// appends the picture to the frame's overlay draw list. Also answers raycasts for the event
// system. Runs headless too: with the null renderer nobody draws the list, but layout,
// events and the list itself behave the same.
#include <vector>

#include "platform/core/Scene.h"
#include "platform/render/DrawList2D.h"
#include "platform/ui/UIMesh.h"

namespace tt {

class TextMesh3D;

class Canvas;

class UISystem : public SceneSystem {
public:
    static constexpr int ORDER = 320;
    explicit UISystem(Scene& scene);

    /// The window's size in pixels (Screen); while it has no area (minimised), the last size
    /// it had. The canvases follow it at each layout.
    Vec2 screenSize() const;

    void Register(Canvas& canvas);
    void Unregister(Canvas& canvas);
    /// World-space labels (coin numbers), drawn for the main camera under the screens.
    void Register(TextMesh3D& label);
    void Unregister(TextMesh3D& label);
    /// Enabled root canvases in draw order (sortingOrder, then the order they were enabled).
    std::vector<Canvas*> RootCanvases() const;

    void LateFrame() override;
    /// Lays out, steps and draws every canvas, appending to `list`. Returns the draw commands
    /// added.
    int Draw(DrawList2D& list, float scaledDelta, float unscaledDelta);
    /// Lays every canvas out now, without drawing or stepping anything (code that reads
    /// positions right after building a screen).
    void LayoutNow();
    /// The object of the topmost raycast target under a window pixel, or null.
    GameObject* Raycast(Vec2 pixels) const;
    /// Draw commands the 2D layer added to the overlay in the last frame.
    int drawCalls() const { return drawCalls_; }

private:
    struct Walk;

    Scene& scene_;
    Overlay2D& overlay_;
    mutable Vec2 lastScreenSize_;
    std::vector<Ref<Canvas>> canvases_;
    std::vector<Ref<TextMesh3D>> worldLabels_;
    int drawCalls_ = 0;
    UIMesh scratch_;
};

}  // namespace tt
