#pragma once
// The object a tween's life is tied to. A tween whose link is gone, or queued for destruction,
// stops quietly: it writes nothing more and calls nothing back.
#include <type_traits>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

namespace tt {

class Scene;

class TweenLink {
public:
    /// No link: the tween lives until it ends or is killed.
    TweenLink() = default;
    TweenLink(std::nullptr_t) {}
    TweenLink(GameObject* object) : object_(object), set_(object != nullptr) {}
    TweenLink(Component* component) : component_(component), set_(component != nullptr) {}
    TweenLink(const Ref<GameObject>& object) : object_(object), set_(!(object == Ref<GameObject>())) {}
    template <class C, class = std::enable_if_t<std::is_base_of_v<Component, C>>>
    TweenLink(const Ref<C>& component) : TweenLink(Ref<Component>(component), 0) {}

    /// True when a link was given (even one whose object has since gone).
    bool isSet() const { return set_; }
    /// True when unset, or when the linked object exists and is not being destroyed.
    bool IsLive() const;
    /// The scene of the linked object, or null.
    Scene* scene() const;
    /// The linked scene object when the link is one, or null (also once it is gone).
    GameObject* gameObject() const { return object_.get(); }

private:
    TweenLink(const Ref<Component>& component, int)
        : component_(component), set_(!(component == Ref<Component>())) {}

    Ref<GameObject> object_;
    Ref<Component> component_;
    bool set_ = false;
};

}  // namespace tt
