/*
 * Tells whether a tween's linked object still lets it run, and in which scene; an unset link is
 * live but has no scene.
 */
#include "platform/tween/TweenLink.h"

namespace tt {

bool TweenLink::IsLive() const {
    if (!set_) return true;
    if (GameObject* go = object_.get()) return !go->isDestroying();
    if (Component* c = component_.get()) return !c->isDestroying();
    return false;
}

Scene* TweenLink::scene() const {
    if (GameObject* go = object_.get()) return go->scene();
    if (Component* c = component_.get()) return c->scene();
    return nullptr;
}

}  // namespace tt
