#pragma once
// What the event system tells 2D-layer components about a pointer (a finger or the mouse).
#include "platform/core/GameObject.h"
#include "platform/math/Math.h"

namespace tt {

/// One pointer's state as the event system sees it while it routes an event.
struct PointerEventData {
    int pointerId = 0;
    Vec2 position{0.0f};  // window pixels, origin bottom left
    Vec2 delta{0.0f};     // since the previous event of this pointer
    Vec2 pressPosition{0.0f};
    bool dragging = false;
};

/// Kinds of pointer event a handler can take.
enum class PointerEventKind { Hover, Press, Click, Drag, Select };

/// Implemented by components that take pointer events. The event system sends each kind to
/// the nearest object, from the hit one up through its parents, with an active and enabled
/// handler of that kind.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual bool HandlesPointer(PointerEventKind kind) const = 0;

    // Hover
    virtual void OnPointerEnter(const PointerEventData&) {}
    virtual void OnPointerExit(const PointerEventData&) {}
    // Press
    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnPointerUp(const PointerEventData&) {}
    // Click: down and up on the same handler, with no drag in between.
    virtual void OnPointerClick(const PointerEventData&) {}
    // Drag: starts once the pointer has moved past the event system's threshold.
    virtual void OnBeginDrag(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData&) {}
    virtual void OnEndDrag(const PointerEventData&) {}
    // Select
    virtual void OnSelect() {}
    virtual void OnDeselect() {}
};

}  // namespace tt
