/*
 * Turns pointer events into handler calls on the object under the pointer or its nearest handling
 * parent. InjectPointer updates the pointer's position and raycast hit first, then runs the hover,
 * press, drag and release steps that the phase calls for. Down chooses the press and drag
 * receivers, and Move and Up keep to them wherever the pointer goes. Objects are held as Refs and
 * their handlers looked up again before calls, because a handler may disable or destroy what the
 * next step needs.
 */
#include "platform/ui/EventSystem.h"

#include "platform/input/Input.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/ui/UISystem.h"

namespace tt {

namespace {

/// The first active and enabled handler of `kind` on `go` itself.
PointerHandler* HandlerOn(GameObject* go, PointerEventKind kind) {
    // Null is accepted, so callers can pass the content of an empty Ref directly.
    if (!go || !go->activeInHierarchy()) return nullptr;
    for (size_t i = 0; i < go->components().size(); ++i) {
        Component* c = go->components()[i].get();
        auto* h = dynamic_cast<PointerHandler*>(c);
        if (h && c->isActiveAndEnabled() && !c->isDestroying() && h->HandlesPointer(kind)) return h;
    }
    return nullptr;
}

/// The nearest object from `go` up through its parents with a handler of `kind`.
std::pair<GameObject*, PointerHandler*> FindHandler(GameObject* go, PointerEventKind kind) {
    for (GameObject* g = go; g; g = g->parent())
        if (PointerHandler* h = HandlerOn(g, kind)) return {g, h};
    return {nullptr, nullptr};
}

}  // namespace

void EventSystem::BeginFrame() {
    if (!readInput) return;
    for (const Touch& t : Input::touches()) {
        switch (t.phase) {
            case TouchPhase::Began: InjectPointer(t.fingerId, PointerPhase::Down, t.position); break;
            case TouchPhase::Moved: InjectPointer(t.fingerId, PointerPhase::Move, t.position); break;
            case TouchPhase::Ended: InjectPointer(t.fingerId, PointerPhase::Up, t.position); break;
            case TouchPhase::Canceled: InjectPointer(t.fingerId, PointerPhase::Cancel, t.position); break;
            // A resting finger sends nothing; its hover and press state stay as the last event
            // left them.
            case TouchPhase::Stationary: break;
        }
    }
}

EventSystem* EventSystem::Current() {
    Scene* s = Scene::Active();
    return s ? &s->System<EventSystem>() : nullptr;
}

GameObject* EventSystem::RaycastTopmost(Vec2 pixels) const {
    return scene_.System<UISystem>().Raycast(pixels);
}

bool EventSystem::IsPointerOverUI(int pointerId) const {
    auto it = pointers_.find(pointerId);
    // An id that has sent no event yet has no entry. The lookup avoids creating one, as operator[]
    // would.
    if (it == pointers_.end()) return false;
    GameObject* over = it->second.over.get();
    return over && over->activeInHierarchy();
}

GameObject* EventSystem::pressedObject(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it != pointers_.end() && it->second.down ? it->second.press.get() : nullptr;
}

void EventSystem::SetSelectedGameObject(GameObject* go) {
    GameObject* old = selected_.get();
    if (old == go) return;
    // Stored before any handler runs, so OnDeselect already sees the new selection and may change
    // it by calling this method again.
    selected_ = go;
    if (PointerHandler* h = HandlerOn(old, PointerEventKind::Select)) h->OnDeselect();
    // The deselect handler may have selected something else; that choice stands.
    if (selected_.get() != go) return;
    if (PointerHandler* h = HandlerOn(go, PointerEventKind::Select)) h->OnSelect();
}

void EventSystem::InjectPointer(int pointerId, PointerPhase phase, Vec2 pixels) {
    if (!math::IsFinite(pixels)) {
        log::Error("pointer {}: position is not a finite number; event ignored", pointerId);
        return;
    }
    // Creates the entry on an id's first event. A std::map keeps this reference valid when a
    // handler injects an event for another new id.
    Pointer& p = pointers_[pointerId];
    PointerEventData e;
    e.pointerId = pointerId;
    e.position = pixels;
    // Taken before the stored position is overwritten below; afterwards it would be zero.
    e.delta = pixels - p.position;
    e.pressPosition = p.pressPosition;
    e.dragging = p.dragging;
    p.position = pixels;
    // Refreshed for every phase, since Down picks its receivers from it and Up decides the click
    // by it.
    p.over = RaycastTopmost(pixels);
    const bool isTouch = pointerId != MOUSE_POINTER_ID;
    switch (phase) {
        case PointerPhase::Down:
            // Ended as cancelled, so no click results. Passing false for isTouch keeps p.over,
            // which the Down below still needs; true would clear it and the new press would hit
            // nothing.
            if (p.down) Up(p, e, true, false);  // a lost release: end the old press first
            Hover(p, p.over.get(), e);
            Down(p, e);
            break;
        case PointerPhase::Move:
            // The mouse hovers without a button held, but a finger only while it touches.
            if (!isTouch || p.down) Hover(p, p.over.get(), e);
            Move(p, e);
            break;
        case PointerPhase::Up:
        case PointerPhase::Cancel:
            // The release position counts as movement too: a pointer that jumps 15 pixels between
            // its last move and its release passes a threshold of 10 and becomes a drag, not a
            // click.
            Move(p, e);
            Up(p, e, phase == PointerPhase::Cancel, isTouch);
            break;
    }
}

// Sends exit and enter only to the objects by which the two parent chains differ. Moving from one
// child of a panel to another exits the first and enters the second, while the panel itself hears
// nothing.
void EventSystem::Hover(Pointer& p, GameObject* target, const PointerEventData& e) {
    if (p.hovered.get() == target && target) return;
    std::vector<GameObject*> before, after;
    for (GameObject* g = p.hovered.get(); g; g = g->parent()) before.push_back(g);
    for (GameObject* g = target; g; g = g->parent()) after.push_back(g);
    auto contains = [](const std::vector<GameObject*>& list, GameObject* g) {
        return std::find(list.begin(), list.end(), g) != list.end();
    };
    // Set before the handlers run, so a nested event for this pointer compares against the new
    // target.
    p.hovered = target;
    // Handlers may destroy objects, but destruction waits for the frame's end, so the
    // pointers gathered above stay valid through this call.
    for (GameObject* g : before)
        if (!contains(after, g))
            if (PointerHandler* h = HandlerOn(g, PointerEventKind::Hover)) h->OnPointerExit(e);
    for (GameObject* g : after)
        if (!contains(before, g))
            if (PointerHandler* h = HandlerOn(g, PointerEventKind::Hover)) h->OnPointerEnter(e);
}

void EventSystem::Down(Pointer& p, PointerEventData& e) {
    p.down = true;
    p.dragging = false;
    p.eligibleForClick = true;
    p.pressPosition = e.pressPosition = e.position;
    e.dragging = false;
    GameObject* hit = p.over.get();
    // Pressing anything but the selected control takes the selection away from it.
    if (FindHandler(hit, PointerEventKind::Select).first != selected_.get())
        SetSelectedGameObject(nullptr);
    // An object that handles only clicks still becomes the press receiver, because Up gives a
    // click only to the object held in p.press.
    auto [pressGo, pressHandler] = FindHandler(hit, PointerEventKind::Press);
    if (!pressGo) std::tie(pressGo, pressHandler) = FindHandler(hit, PointerEventKind::Click);
    p.press = pressGo;
    // May differ from the press receiver, as with a button inside a draggable view; Move settles
    // which of them keeps the gesture.
    p.drag = FindHandler(hit, PointerEventKind::Drag).first;
    if (pressHandler) pressHandler->OnPointerDown(e);
}

void EventSystem::Move(Pointer& p, PointerEventData& e) {
    if (!p.down) return;
    GameObject* dragGo = p.drag.get();
    // Without a drag receiver the press never turns into a drag, so it stays eligible for a click
    // however far the pointer travels.
    if (!HandlerOn(dragGo, PointerEventKind::Drag)) return;
    // Measured from the press position, not the last event, so slow movement adds up: 6 pixels and
    // then 5 more in the same direction pass a threshold of 10.
    if (!p.dragging && glm::length(e.position - p.pressPosition) >= dragThreshold) {
        p.dragging = e.dragging = true;
        p.eligibleForClick = false;
        if (PointerHandler* h = HandlerOn(dragGo, PointerEventKind::Drag)) h->OnBeginDrag(e);
        // A drag is not a tap: a pressed control under the dragged view lets go.
        if (p.press.get() != dragGo) {
            if (PointerHandler* h = HandlerOn(p.press.get(), PointerEventKind::Press))
                h->OnPointerUp(e);
            // Cleared so that Up sends this control neither a second OnPointerUp nor a click.
            p.press.reset();
        }
    }
    // The handler is looked up again because OnBeginDrag may have disabled it.
    if (p.dragging)
        if (PointerHandler* h = HandlerOn(dragGo, PointerEventKind::Drag)) h->OnDrag(e);
}

void EventSystem::Up(Pointer& p, PointerEventData& e, bool cancelled, bool isTouch) {
    if (p.down) {
        GameObject* pressGo = p.press.get();
        if (PointerHandler* h = HandlerOn(pressGo, PointerEventKind::Press)) h->OnPointerUp(e);
        // Looked up after OnPointerUp, so whatever that handler disabled can no longer take the
        // click.
        auto [clickGo, clickHandler] = FindHandler(p.over.get(), PointerEventKind::Click);
        // The release must resolve to the object that was pressed. The pressGo test matters when
        // both are null: they would match, with no handler to call.
        if (!cancelled && p.eligibleForClick && pressGo && clickGo == pressGo)
            clickHandler->OnPointerClick(e);
        if (p.dragging)
            if (PointerHandler* h = HandlerOn(p.drag.get(), PointerEventKind::Drag))
                h->OnEndDrag(e);
    }
    // Cleared only after the handlers, so during them pressedObject() still reports the press
    // unless a drag has let it go.
    p.down = p.dragging = p.eligibleForClick = false;
    p.press.reset();
    p.drag.reset();
    // The mouse stays where it is after a release and keeps its hover; a finger leaves, so its
    // whole chain gets exit events.
    if (isTouch) {
        // A lifted finger is over nothing.
        Hover(p, nullptr, e);
        p.over.reset();
    }
}

}  // namespace tt
