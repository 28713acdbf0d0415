#pragma once
// A scene object: name, tag, layer, active flag, place in the hierarchy, transform and
// components. Objects own their children and their components; a Scene owns the roots.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace tt {

class Scene;

class GameObject final : public Object {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    Transform transform{*this};

    /// The scene this object lives in; null for template objects, which get no lifecycle calls.
    Scene* scene() const { return scene_; }
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Runs OnEnable/OnDisable for the subtree as its active state changes; deactivation also
    /// ends the tasks and delayed calls of the subtree's components.
    void SetActive(bool active);
    bool CompareTag(std::string_view t) const { return tag == t; }
    /// True once Destroy has been asked for this object or one of its ancestors.
    bool isDestroying() const { return destroying_; }

    GameObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    /// Moves this object under `newParent` (null: to the scene root), keeping its world pose
    /// when `worldPositionStays`.
    void SetParent(GameObject* newParent, bool worldPositionStays = true);
    int siblingIndex() const;
    /// Appends a child to an object that is not in a scene (loaders and copies build trees
    /// this way, then hand the root to Scene::Adopt).
    void AddChild(std::unique_ptr<GameObject> child);
    /// Takes every child away from an object that is not in a scene.
    std::vector<std::unique_ptr<GameObject>> ReleaseChildren();
    /// Depth-first, parents before their children, `this` first.
    template <class F>
    void ForEachInTree(F&& f);

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        AttachComponent(std::move(owned));
        return raw;
    }
    /// Attaches a component made elsewhere (the registry, a copy); runs its lifecycle if this
    /// object is live.
    Component* AttachComponent(std::unique_ptr<Component> component);
    /// Removes a component at once (authoring tools): in a scene it is disabled and destroyed
    /// first; outside one it simply goes.
    void DestroyComponentImmediate(Component* component);

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false);
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false);
    template <class T>
    T* GetComponentInParent();
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Scene;
    friend class Transform;
    friend class Component;

    void SetActiveInHierarchy(bool active);
    /// Sets the subtree's active-in-hierarchy flags without running any callback.
    void SetActiveFlags(bool parentActive);
    void SetSceneRecursive(Scene* scene);

    Scene* scene_ = nullptr;
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // only ever true inside a scene
    bool destroying_ = false;
};

template <class F>
void GameObject::ForEachInTree(F&& f) {
    f(*this);
    // Index loop: f may add children.
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->ForEachInTree(f);
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) {
    if (!includeInactive && scene_ && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (const auto& child : children_)
        if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) {
    std::vector<T*> out;
    ForEachInTree([&](GameObject& go) {
        if (!includeInactive && go.scene_ && !go.activeInHierarchy_) return;
        for (const auto& c : go.components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    });
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() {
    for (GameObject* go = this; go; go = go->parent_)
        if (T* t = go->GetComponent<T>()) return t;
    return nullptr;
}

template <class C>
Component* FindComponentOn(GameObject& go) {
    return go.GetComponent<C>();
}

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}

}  // namespace tt
