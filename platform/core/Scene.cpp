/*
 * Owns a tree of game objects and drives their components through a fixed life cycle and frame
 * order. Objects enter through Adopt, AdoptAll or Instantiate; activation runs Awake and OnEnable
 * and queues Start, which RunStarts calls before the next fixed or update pass. Frame then walks
 * per-hook component lists, resumes tasks and calls the systems. Destroy just flags and queues,
 * and the end of the frame does the removal. Hooks may add or remove objects at many points, so
 * queues hold weak Refs, passes use indices, and removed components leave holes until the lists
 * are compacted.
 */
#include "platform/core/Scene.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/TaskScheduler.h"
#include "platform/data/Clone.h"

namespace tt {
namespace {
Scene* g_activeScene = nullptr;
}

Scene::Scene(std::string name) : name_(std::move(name)), tasks_(std::make_unique<TaskScheduler>(*this)) {
    // The first scene made while none is active becomes the active one; later scenes need
    // SetActive.
    if (!g_activeScene) g_activeScene = this;
}

Scene::~Scene() {
    // Tasks first (they hold only handles), then the objects with their OnDisable/OnDestroy,
    // then the systems those components unregister from.
    tasks_.reset();
    // FreeTree below still calls through tasks_, as may the hooks, so an empty scheduler stands in
    // for the old one.
    tasks_ = std::make_unique<TaskScheduler>(*this);
    inFrame_ = true;
    // Every tree gets its OnDisable calls before the first OnDestroy anywhere, while all the
    // objects still exist.
    for (const auto& root : roots_) {
        root->ForEachInTree([&](GameObject& go) {
            go.destroying_ = true;
            for (const auto& c : go.components_) RunComponentDisable(*c);
        });
    }
    for (const auto& root : roots_) {
        root->ForEachInTree([&](GameObject& go) {
            for (size_t i = 0; i < go.components_.size(); ++i)
                if (go.components_[i]->awoken_) go.components_[i]->OnDestroy();
            for (const auto& s : systems_) s.system->OnObjectDestroyed(go);
        });
    }
    // Drops tasks and hook-list entries that point at the components; clearing roots_ then frees
    // the objects.
    for (const auto& root : roots_) FreeTree(*root);
    roots_.clear();
    tasks_.reset();
    systems_.clear();
    if (g_activeScene == this) g_activeScene = nullptr;
}

Scene* Scene::Active() { return g_activeScene; }
void Scene::SetActive(Scene* scene) { g_activeScene = scene; }

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
    return Adopt(std::make_unique<GameObject>(std::move(name)), parent);
}

GameObject* Scene::Adopt(std::unique_ptr<GameObject> root, GameObject* parent) {
    // A parent from another scene is refused with an error line, and the object becomes a root
    // here instead.
    if (parent && parent->scene_ != this) {
        log::Error("{}: parent {} is not in scene {}", root->name, parent->name, name_);
        parent = nullptr;
    }
    GameObject* raw = root.get();
    raw->parent_ = parent;
    (parent ? parent->children_ : roots_).push_back(std::move(root));
    raw->transform.MarkDirty();
    // The scene pointer is set before activation because Awake and OnEnable run inside Activate
    // and may use it.
    raw->SetSceneRecursive(this);
    Activate(*raw);
    return raw;
}

void Scene::AdoptAll(std::vector<std::unique_ptr<GameObject>> roots) {
    // Refs rather than raw pointers: an Awake in one root may destroy a later root, which the
    // second loop then skips.
    std::vector<Ref<GameObject>> added;
    for (auto& root : roots) {
        GameObject* raw = root.get();
        raw->parent_ = nullptr;
        roots_.push_back(std::move(root));
        raw->transform.MarkDirty();
        raw->SetSceneRecursive(this);
        raw->SetActiveFlags(true);
        added.push_back(raw);
    }
    // Every root is active before the first Awake, so look-ups from Awake find them all.
    for (const Ref<GameObject>& root : added) {
        if (GameObject* go = root.get()) {
            go->ForEachInTree([&](GameObject& node) {
                if (!node.activeInHierarchy_) return;
                // The size is read again on each turn, so components added by an Awake or OnEnable
                // are reached too.
                for (size_t i = 0; i < node.components_.size(); ++i) RunComponentEnable(*node.components_[i]);
            });
        }
    }
}

// An object is active when its own flag and its parent's state both are; a root counts as having
// an active parent.
void Scene::Activate(GameObject& root) {
    bool parentActive = root.parent_ ? root.parent_->activeInHierarchy_ : true;
    root.SetActiveInHierarchy(parentActive && root.activeSelf_);
}

GameObject* Scene::Instantiate(const GameObject& original, GameObject* parent) {
    auto copy = CloneTree(original);
    // A copy placed under a different parent keeps the original's world pose, while a copy under
    // the same parent keeps its local values. Cloning a child of A under B therefore leaves it
    // where the original stands, at first.
    bool keepWorldPose = original.scene_ && original.parent_ && original.parent_ != parent;
    Vec3 position = original.transform.position();
    Quat rotation = original.transform.rotation();
    GameObject* raw = copy.get();
    if (parent && parent->scene_ != this) parent = nullptr;
    raw->parent_ = parent;
    (parent ? parent->children_ : roots_).push_back(std::move(copy));
    raw->transform.MarkDirty();
    // Needs parent_ in place, since a world pose is converted relative to the parent, and comes
    // before Activate so Awake sees the final pose.
    if (keepWorldPose) raw->transform.SetPositionAndRotation(position, rotation);
    raw->SetSceneRecursive(this);
    Activate(*raw);
    return raw;
}

GameObject* Scene::Instantiate(const GameObject& original, const Vec3& position,
                               const Quat& rotation, GameObject* parent) {
    auto copy = CloneTree(original);
    GameObject* raw = copy.get();
    if (parent && parent->scene_ != this) parent = nullptr;
    raw->parent_ = parent;
    (parent ? parent->children_ : roots_).push_back(std::move(copy));
    raw->transform.MarkDirty();
    raw->transform.SetPositionAndRotation(position, rotation);
    raw->SetSceneRecursive(this);
    Activate(*raw);
    return raw;
}

void Scene::Destroy(GameObject* object) {
    // The flag doubles as a duplicate check: a child destroyed after its parent is already flagged
    // and is not queued again.
    if (!object || object->destroying_) return;
    // Components carry the flag too, so per-frame passes need not look at their objects.
    object->ForEachInTree([](GameObject& go) {
        go.destroying_ = true;
        for (const auto& c : go.components_) c->destroying_ = true;
    });
    destroyQueue_.push_back(object);
}

void Scene::Destroy(Component* component) {
    if (!component || component->destroying_) return;
    component->destroying_ = true;
    componentDestroyQueue_.push_back(component);
}

void Scene::DestroyImmediate(GameObject* object) {
    if (!object) return;
    object->ForEachInTree([](GameObject& go) { go.destroying_ = true; });
    // Three passes over the tree: all OnDisable calls, then all OnDestroy calls with the systems
    // told of each object, then the release. A component's OnDestroy can thus still reach its
    // siblings and children.
    object->ForEachInTree([&](GameObject& go) {
        for (size_t i = 0; i < go.components_.size(); ++i) RunComponentDisable(*go.components_[i]);
    });
    object->ForEachInTree([&](GameObject& go) {
        // A component that never woke, such as one on an object that was never active, gets no
        // OnDestroy.
        for (size_t i = 0; i < go.components_.size(); ++i)
            if (go.components_[i]->awoken_) go.components_[i]->OnDestroy();
        for (const auto& s : systems_) s.system->OnObjectDestroyed(go);
    });
    FreeTree(*object);
    Detach(*object).reset();
}

void Scene::DestroyImmediate(Component* component) {
    if (!component) return;
    component->destroying_ = true;
    RunComponentDisable(*component);
    if (component->awoken_) component->OnDestroy();
    // Tasks and hook lists refer to the component without owning it, so both must let go before
    // the erase below frees it.
    tasks_->CancelOwnedBy(*component);
    Unregister(*component);
    auto& list = component->gameObject_->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == component; });
    if (it != list.end()) list.erase(it);
}

void Scene::FlushDestroyed() {
    // OnDestroy may destroy more; keep going until nothing is queued.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        // Taking the whole queue first lets OnDestroy queue more without disturbing this loop; the
        // outer while picks those up.
        auto components = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (const Ref<Component>& ref : components) {
            Component* c = ref.get();
            if (!c) continue;
            RunComponentDisable(*c);
            if (c->awoken_) c->OnDestroy();
            tasks_->CancelOwnedBy(*c);
            Unregister(*c);
            auto& list = c->gameObject_->components_;
            auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == c; });
            if (it != list.end()) list.erase(it);
        }
        auto objects = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (const Ref<GameObject>& ref : objects) {
            // Null when an earlier entry already freed this object, for example as part of its
            // parent's tree.
            if (GameObject* go = ref.get()) DestroyImmediate(go);
        }
    }
}

// Frees no memory itself: it cuts the links from tasks and hook lists to the tree's components, so
// the caller can release the objects afterwards.
void Scene::FreeTree(GameObject& object) {
    object.ForEachInTree([&](GameObject& go) {
        for (const auto& c : go.components_) {
            tasks_->CancelOwnedBy(*c);
            Unregister(*c);
        }
    });
}

// Moves ownership out of the parent's child list or the roots; null when the object is in neither.
std::unique_ptr<GameObject> Scene::Detach(GameObject& object) {
    auto& list = object.parent_ ? object.parent_->children_ : roots_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &object; });
    if (it == list.end()) return nullptr;
    std::unique_ptr<GameObject> owned = std::move(*it);
    list.erase(it);
    return owned;
}

void Scene::Register(Component& c) {
    if (c.registered_) return;
    c.registered_ = true;
    // Each list keeps creation order, so every pass calls the same components in the same
    // order as one list of all would, minus the empty calls.
    const uint8_t hooks = c.FrameHooks();
    for (int h = 0; h < FRAME_HOOK_COUNT; ++h) {
        // Bit h of the mask selects list h: a mask of 5 joins lists 0 and 2 and skips 1.
        if (!(hooks & (1u << h))) continue;
        std::vector<Component*>& entries = hookLists_[h].entries;
        // Remembering the position lets Unregister clear the entry without a search.
        c.hookIndex_[h] = static_cast<int32_t>(entries.size());
        entries.push_back(&c);
    }
}

void Scene::Unregister(Component& c) {
    if (!c.registered_) return;
    c.registered_ = false;
    for (int h = 0; h < FRAME_HOOK_COUNT; ++h) {
        if (c.hookIndex_[h] < 0) continue;
        // Nulled rather than erased, because a pass may be walking this list and erasing would
        // shift entries under its index.
        hookLists_[h].entries[static_cast<size_t>(c.hookIndex_[h])] = nullptr;
        hookLists_[h].hasHoles = true;
        c.hookIndex_[h] = -1;
    }
}

void Scene::CompactHookLists() {
    for (int h = 0; h < FRAME_HOOK_COUNT; ++h) {
        HookList& list = hookLists_[h];
        if (!list.hasHoles) continue;
        list.entries.erase(std::remove(list.entries.begin(), list.entries.end(), nullptr), list.entries.end());
        // Positions change with the erase: [A, null, C] becomes [A, C], and C's stored index goes
        // from 2 to 1. Must not run during a pass.
        for (size_t i = 0; i < list.entries.size(); ++i) list.entries[i]->hookIndex_[h] = static_cast<int32_t>(i);
        list.hasHoles = false;
    }
}

void Scene::RunComponentEnable(Component& c) {
    if (!c.gameObject_->activeInHierarchy_) return;
    // Awake runs once, on the first activation of the object, even when the component itself is
    // disabled.
    if (!c.awoken_) {
        c.awoken_ = true;
        c.Awake();
    }
    // Checked again because Awake may have disabled the component, deactivated its object or
    // queued its destruction. enableCalled_ keeps OnEnable and OnDisable strictly paired.
    if (!c.enabled_ || c.enableCalled_ || c.isDestroying() || !c.gameObject_->activeInHierarchy_) return;
    c.enableCalled_ = true;
    c.OnEnable();
    QueueStart(c);
}

void Scene::RunComponentDisable(Component& c) {
    if (!c.enableCalled_) return;
    // Cleared before the hook, so a nested disable from inside OnDisable does nothing.
    c.enableCalled_ = false;
    c.OnDisable();
}

void Scene::QueueStart(Component& c) {
    if (c.started_ || c.startQueued_) return;
    c.startQueued_ = true;
    startQueue_.push_back(&c);
}

void Scene::RunStarts() {
    // Repeats until the queue stays empty, so components enabled by a Start get their own Start in
    // this same call.
    while (!startQueue_.empty()) {
        auto queue = std::move(startQueue_);
        startQueue_.clear();
        for (const Ref<Component>& ref : queue) {
            Component* c = ref.get();
            if (!c) continue;
            c->startQueued_ = false;
            // A component disabled before its turn is queued again by its next OnEnable.
            if (c->started_ || c->isDestroying() || !c->isActiveAndEnabled()) continue;
            c->started_ = true;
            c->Start();
        }
    }
}

template <class F>
void Scene::ForEachLive(FrameHook hook, F&& f) {
    // Components added during the pass wait for the next frame; removed ones leave holes.
    // Index access: a call may add components and so move the list.
    const std::vector<Component*>& entries = hookLists_[hook].entries;
    const size_t count = entries.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = entries[i];
        // Skips holes, components still waiting for Start, disabled ones, and those queued for
        // destruction earlier in this pass.
        if (!c || !c->started_ || !c->enableCalled_ || c->destroying_) continue;
        f(*c);
    }
}

void Scene::AddSystem(std::type_index type, int order, std::unique_ptr<SceneSystem> system) {
    // Inserting before the first larger order keeps the list sorted and equal orders in arrival
    // order: adding 10 to 0, 10, 20 puts it just before 20.
    auto it = std::find_if(systems_.begin(), systems_.end(), [&](const SystemEntry& e) { return e.order > order; });
    systems_.insert(it, SystemEntry{type, order, std::move(system)});
}

void Scene::Frame(float unscaledDelta) {
    inFrame_ = true;
    // A NaN or infinite delta counts as 0, a negative one is raised to 0, and a long stall is cut
    // to the maximum.
    float dt = std::clamp(std::isfinite(unscaledDelta) ? unscaledDelta : 0.0f, 0.0f, Time::MAX_FRAME_DELTA);
    time_.unscaledDeltaTime = dt;
    time_.deltaTime = dt * std::max(time_.timeScale, 0.0f);
    time_.time += time_.deltaTime;
    time_.unscaledTime += dt;

    // Index loops over systems: a hook may create another system.
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i].system->BeginFrame();

    time_.fixedAccumulator += time_.deltaTime;
    int steps = 0;
    const double step = time_.fixedDeltaTime;
    // Runs as many whole steps as the saved time covers: with a step of 0.02, 0.05 gives two steps
    // and carries 0.01 over. The small tolerance lets a sum that rounding left just short of a
    // step still count.
    while (time_.fixedAccumulator + 1e-7 >= step && steps < Time::MAX_FIXED_STEPS_PER_FRAME) {
        time_.inFixedStep = true;
        // Inside the loop so that components enabled during one step have started before the next.
        RunStarts();
        ForEachLive(FRAME_HOOK_FIXED_UPDATE, [](Component& c) { c.FixedUpdate(); });
        for (size_t i = 0; i < systems_.size(); ++i) systems_[i].system->FixedStep(time_.fixedDeltaTime);
        time_.fixedTime += step;
        time_.fixedAccumulator -= step;
        time_.inFixedStep = false;
        tasks_->AfterFixedStep();
        ++steps;
    }
    // Past the cap the game slows down rather than spiralling.
    if (time_.fixedAccumulator >= step) time_.fixedAccumulator = 0.0;

    RunStarts();
    ForEachLive(FRAME_HOOK_UPDATE, [](Component& c) { c.Update(); });
    tasks_->ResumeFrame();
    ForEachLive(FRAME_HOOK_LATE_UPDATE, [](Component& c) { c.LateUpdate(); });
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i].system->LateFrame();
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i].system->Render();
    // Comes after Render, so objects destroyed this frame stay allocated for everything above.
    FlushDestroyed();

    // Follows the flush, which makes holes of its own, and no pass is walking the lists here.
    CompactHookLists();
    ++time_.frameCount;
    inFrame_ = false;
}

void Scene::RunFrames(int count, float delta) {
    for (int i = 0; i < count; ++i) Frame(delta);
}

// Depth-first search that tests an object before its children and returns the first match. An
// inactive object hides its whole subtree.
static GameObject* FindIn(const std::vector<std::unique_ptr<GameObject>>& list,
                          const std::function<bool(const GameObject&)>& match) {
    for (const auto& go : list) {
        if (!go->activeInHierarchy()) continue;
        if (match(*go)) return go.get();
        if (GameObject* found = FindIn(go->children(), match)) return found;
    }
    return nullptr;
}

GameObject* Scene::Find(std::string_view name) const {
    return FindIn(roots_, [&](const GameObject& go) { return go.name == name; });
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    return FindIn(roots_, [&](const GameObject& go) { return go.tag == tag; });
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (const auto& root : roots_)
        root->ForEachInTree([&](GameObject& go) {
            if (go.activeInHierarchy() && go.tag == tag) out.push_back(&go);
        });
    return out;
}

}  // namespace tt
