/*
 * Keeps the object tree, its ownership and its active state consistent. Each object is owned by
 * its parent's child list or by the scene's root list, so moving one means moving its unique_ptr.
 * An object's effective active state is its own flag combined with its parent's, and changes
 * travel down the tree, running component callbacks through the scene. Outside a scene, trees are
 * built and changed with no callbacks.
 */
#include "platform/core/GameObject.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/TaskScheduler.h"

namespace tt {

GameObject::GameObject(std::string n) : name(std::move(n)) {}

GameObject::~GameObject() {
    // Children and components go first, while this object is still whole.
    children_.clear();
    // ~Component still reads this object's scene pointer to unregister itself.
    components_.clear();
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // A template object only remembers the flag; its effective state stays false until it is in a
    // scene.
    if (!scene_) return;
    bool parentActive = parent_ ? parent_->activeInHierarchy_ : true;
    SetActiveInHierarchy(parentActive && activeSelf_);
}

void GameObject::SetActiveInHierarchy(bool active) {
    // An unchanged state ends the walk here, so a child that is inactive by its own flag keeps its
    // subtree untouched.
    if (activeInHierarchy_ == active) return;
    activeInHierarchy_ = active;
    // Index loops and re-checks: callbacks may add components, children, or flip the state.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (active) {
            // An OnEnable may have deactivated this object; that nested call has already disabled
            // the components, so the rest must not be enabled now.
            if (!activeInHierarchy_) break;
            scene_->RunComponentEnable(c);
        } else {
            scene_->RunComponentDisable(c);
            scene_->tasks().CancelOwnedBy(c);
        }
    }
    for (size_t i = 0; i < children_.size(); ++i) {
        GameObject& child = *children_[i];
        // Uses the member rather than `active`, so children follow the state the callbacks left
        // behind.
        child.SetActiveInHierarchy(activeInHierarchy_ && child.activeSelf_);
    }
}

// Unlike SetActiveInHierarchy this visits the whole subtree, even where the flag does not change.
void GameObject::SetActiveFlags(bool parentActive) {
    activeInHierarchy_ = parentActive && activeSelf_;
    for (const auto& child : children_) child->SetActiveFlags(activeInHierarchy_);
}

void GameObject::SetSceneRecursive(Scene* scene) {
    ForEachInTree([&](GameObject& go) {
        go.scene_ = scene;
        // A null scene only clears the pointers; nothing is unregistered here.
        if (scene)
            for (const auto& c : go.components_) scene->Register(*c);
    });
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // Walks up from the new parent; meeting this object would mean a cycle, with the subtree
    // owning itself.
    for (GameObject* p = newParent; p; p = p->parent_) {
        if (p == this) {
            log::Error("{}: cannot be moved under its own descendant {}", name, newParent->name);
            return;
        }
    }
    if (newParent && newParent->scene_ != scene_) {
        log::Error("{}: cannot be moved under {}, which is in another scene", name, newParent->name);
        return;
    }
    // The world pose depends on the present parent, so it is read before the links change.
    Vec3 worldPos = transform.position();
    Quat worldRot = transform.rotation();
    Vec3 worldScale = transform.lossyScale();

    // Holds ownership between the two lists; erasing an entry that still owned this object would
    // delete it in the middle of the call.
    std::unique_ptr<GameObject> self;
    auto& oldList = parent_ ? parent_->children_ : scene_->roots_;
    if (parent_ || scene_) {
        auto it = std::find_if(oldList.begin(), oldList.end(),
                               [&](const auto& p) { return p.get() == this; });
        self = std::move(*it);
        oldList.erase(it);
    }
    if (!self) {
        log::Error("{}: an object outside any scene or parent cannot be moved", name);
        return;
    }
    parent_ = newParent;
    (newParent ? newParent->children_ : scene_->roots_).push_back(std::move(self));

    transform.MarkDirty();
    if (worldPositionStays) {
        transform.SetPosition(worldPos);
        transform.SetRotation(worldRot);
        Vec3 parentScale = newParent ? newParent->transform.lossyScale() : Vec3(1.0f);
        Vec3 local = worldScale;
        // Divides per axis: world scale 6 under a parent scale of 2 gives local 3. A zero parent
        // axis keeps the world value and avoids dividing by zero.
        for (int i = 0; i < 3; ++i)
            if (parentScale[i] != 0.0f) local[i] = worldScale[i] / parentScale[i];
        transform.SetLocalScale(local);
    }
    // Runs last, so callbacks see the final parent and pose.
    if (scene_) SetActiveInHierarchy((newParent ? newParent->activeInHierarchy_ : true) && activeSelf_);
}

void GameObject::AddChild(std::unique_ptr<GameObject> child) {
    if (scene_) {
        scene_->Adopt(std::move(child), this);
        return;
    }
    child->parent_ = this;
    child->transform.MarkDirty();
    children_.push_back(std::move(child));
}

std::vector<std::unique_ptr<GameObject>> GameObject::ReleaseChildren() {
    if (scene_) {
        log::Error("{}: children of a live object cannot be released", name);
        return {};
    }
    // Cleared so that the released children do not point at a parent that no longer owns them.
    for (auto& child : children_) child->parent_ = nullptr;
    return std::move(children_);
}

int GameObject::siblingIndex() const {
    const auto& list = parent_ ? parent_->children_
                               : (scene_ ? scene_->roots_ : children_ /* none */);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return 0;
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->gameObject_ = this;
    // A component added to an object already being destroyed counts as being destroyed too.
    raw->destroying_ = raw->destroying_ || destroying_;
    // Stored before registering and enabling, so its own callbacks can already find it on the
    // object.
    components_.push_back(std::move(component));
    if (scene_) {
        scene_->Register(*raw);
        if (activeInHierarchy_) scene_->RunComponentEnable(*raw);
    }
    return raw;
}

void GameObject::DestroyComponentImmediate(Component* component) {
    // A component of another object is ignored, not removed from its owner.
    if (!component || component->gameObject_ != this) return;
    if (scene_) {
        scene_->DestroyImmediate(component);
        return;
    }
    auto it = std::find_if(components_.begin(), components_.end(), [&](const auto& p) { return p.get() == component; });
    if (it != components_.end()) components_.erase(it);
}

}  // namespace tt
