#pragma once
// The single-instance base through which every part of the game reaches its controller.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"

namespace tt {

template <class T>
class SingletonComponent : public Component {
public:
    /// The one live T, or null. A slot whose component is gone is refilled from the active
    /// scene, so a torn-down scene never leaves a dangling instance behind.
    static T* Instance() {
        if (!instance) {
            Scene* active = Scene::Active();
            instance = active ? active->FindObjectOfType<T>() : nullptr;
        }
        return instance.get();
    }

    /// Run at creation: true when this component is (now) the instance. A second one removes
    /// itself (the component only; its object stays) and returns false.
    bool CheckInstance() {
        T* self = static_cast<T*>(this);
        if (!instance) {
            instance = self;
            return true;
        }
        if (Instance() != self) {
            if (Scene* s = scene()) s->Destroy(this);
            return false;
        }
        return true;
    }

protected:
    static inline Ref<T> instance;
};

}  // namespace tt
