#pragma once
// Routes pointer events (fingers, the mouse) to 2D-layer controls: the topmost raycast target
// under the pointer, in draw order, and from it up to the nearest handler of each kind. Knows
// the selected object (the control last pressed), which the touch reader consults.
#include <map>

#include "platform/core/Scene.h"
#include "platform/ui/PointerHandler.h"

namespace tt {

class EventSystem : public SceneSystem {
public:
    static constexpr int ORDER = 310;
    static constexpr int MOUSE_POINTER_ID = -1;

    enum class PointerPhase { Down, Move, Up, Cancel };

    explicit EventSystem(Scene& scene) : scene_(scene) {}

    /// The event system of the active scene, or null when there is no scene.
    static EventSystem* Current();

    /// Feeds this frame's touches from the input snapshot (the mouse arrives as touch 0), so
    /// every control sees the frame's presses before Update. Off for tests that inject by hand.
    void BeginFrame() override;
    bool readInput = true;

    /// Feeds one pointer event: `pointerId` MOUSE_POINTER_ID for the mouse, the finger's index
    /// for touches; `pixels` in window pixels with the origin at the bottom left. Handlers run
    /// inside this call. Feed a frame's events before the components' Update (the input
    /// system's BeginFrame), so they see this frame's presses and selection. A non-finite
    /// position is refused with an error line.
    void InjectPointer(int pointerId, PointerPhase phase, Vec2 pixels);

    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    /// Deselects the previous object and selects `go` (null: none).
    void SetSelectedGameObject(GameObject* go);
    /// Whether the pointer's last position was over a raycast target (a finger only while down).
    bool IsPointerOverUI(int pointerId = MOUSE_POINTER_ID) const;
    /// The object pressed by this pointer and not yet released, or null.
    GameObject* pressedObject(int pointerId) const;
    /// The object of the topmost raycast target under a window pixel, or null.
    GameObject* RaycastTopmost(Vec2 pixels) const;

    /// Pixels a pressed pointer moves before it counts as a drag (and no longer as a tap).
    float dragThreshold = 10.0f;

private:
    struct Pointer {
        Vec2 position{0.0f};
        Vec2 pressPosition{0.0f};
        Ref<GameObject> over;     // last raycast hit
        Ref<GameObject> press;    // receiver of down and up
        Ref<GameObject> drag;     // receiver of drag events
        Ref<GameObject> hovered;  // the object whose chain got enter events
        bool down = false;
        bool dragging = false;
        bool eligibleForClick = false;
    };

    void Down(Pointer& p, PointerEventData& e);
    void Move(Pointer& p, PointerEventData& e);
    void Up(Pointer& p, PointerEventData& e, bool cancelled, bool isTouch);
    void Hover(Pointer& p, GameObject* target, const PointerEventData& e);

    Scene& scene_;
    std::map<int, Pointer> pointers_;
    Ref<GameObject> selected_;
};

}  // namespace tt
