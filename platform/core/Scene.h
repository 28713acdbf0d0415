#pragma once
// A scene: the root objects, the frame loop that calls their components, the tasks and
// delayed calls, and the systems (physics, rendering, tweens...) that hook into the frame.
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace tt {

class TaskScheduler;

/// A per-scene service stepped by the frame loop. Systems are made on first use by
/// Scene::System<S>(), which needs `S(Scene&)` and `static constexpr int ORDER` (lower runs
/// first in every hook).
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    /// Before anything else in a frame (input, event routing).
    virtual void BeginFrame() {}
    /// After the components' FixedUpdate in each physics step.
    virtual void FixedStep(float /*dt*/) {}
    /// After LateUpdate (tweens, sound clocks).
    virtual void LateFrame() {}
    virtual void Render() {}
    /// An object is about to be freed (end-of-frame destruction or scene teardown).
    virtual void OnObjectDestroyed(GameObject&) {}
};

class Scene {
public:
    explicit Scene(std::string name = "Scene");
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }

    /// The scene that static look-ups (singletons, Find) search: the first one made, or
    /// the one set last.
    static Scene* Active();
    static void SetActive(Scene* scene);

    /// A new empty object at the scene root (or under `parent`), live at once.
    GameObject* CreateObject(std::string name = "GameObject", GameObject* parent = nullptr);
    /// A live copy of `original` (a template or a live object) with its components' fields,
    /// references inside the copied tree pointing into the copy. Awake/OnEnable run before it
    /// returns; Start before the copy's first update.
    GameObject* Instantiate(const GameObject& original, GameObject* parent = nullptr);
    GameObject* Instantiate(const GameObject& original, const Vec3& position,
                            const Quat& rotation, GameObject* parent = nullptr);
    /// Takes over a tree built elsewhere (a loader) and runs its lifecycle.
    GameObject* Adopt(std::unique_ptr<GameObject> root, GameObject* parent = nullptr);
    /// Takes over several roots at once: all are in the scene before the first Awake runs.
    void AdoptAll(std::vector<std::unique_ptr<GameObject>> roots);

    /// Destruction takes effect at the end of the frame; until then everyone still sees it.
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    /// Destroys at once, for authoring tools outside the frame loop.
    void DestroyImmediate(GameObject* object);
    void DestroyImmediate(Component* component);

    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    /// First object with this name, active ones only, searched depth-first from the roots.
    GameObject* Find(std::string_view name) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;

    /// Runs one frame of `unscaledDelta` seconds: fixed steps, Start, Update, tasks and
    /// delayed calls, LateUpdate, systems, rendering, end-of-frame destruction.
    void Frame(float unscaledDelta);
    /// Runs `count` frames of `delta` each (tests, headless runs).
    void RunFrames(int count, float delta = 1.0f / 60.0f);

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    TaskScheduler& tasks() { return *tasks_; }
    bool inFrame() const { return inFrame_; }

    template <class S>
    S& System();
    template <class S>
    S* FindSystem() const;

private:
    friend class GameObject;
    friend class Component;

    void Register(Component& c);
    void Unregister(Component& c);
    void Activate(GameObject& root);
    void RunComponentEnable(Component& c);
    void RunComponentDisable(Component& c);
    void QueueStart(Component& c);
    void RunStarts();
    template <class F>
    void ForEachLive(FrameHook hook, F&& f);
    void CompactHookLists();
    void FlushDestroyed();
    void FreeTree(GameObject& object);
    std::unique_ptr<GameObject> Detach(GameObject& object);
    void AddSystem(std::type_index type, int order, std::unique_ptr<SceneSystem> system);

    std::string name_;
    std::vector<std::unique_ptr<GameObject>> roots_;
    /// The components a per-frame call reaches, in creation order; null = removed.
    struct HookList {
        std::vector<Component*> entries;
        bool hasHoles = false;
    };
    HookList hookLists_[FRAME_HOOK_COUNT];
    std::vector<Ref<Component>> startQueue_;
    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    struct SystemEntry {
        std::type_index type;
        int order;
        std::unique_ptr<SceneSystem> system;
    };
    std::vector<SystemEntry> systems_;
    std::unique_ptr<TaskScheduler> tasks_;
    Time time_;
    bool inFrame_ = false;
};

template <class S>
S& Scene::System() {
    if (S* s = FindSystem<S>()) return *s;
    auto owned = std::make_unique<S>(*this);
    S* raw = owned.get();
    AddSystem(typeid(S), S::ORDER, std::move(owned));
    return *raw;
}

template <class S>
S* Scene::FindSystem() const {
    for (const SystemEntry& e : systems_)
        if (e.type == typeid(S)) return static_cast<S*>(e.system.get());
    return nullptr;
}

template <class T>
T* Scene::FindObjectOfType(bool includeInactive) const {
    for (const auto& root : roots_)
        if (T* t = root->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> Scene::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (const auto& root : roots_) {
        auto found = root->GetComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), found.begin(), found.end());
    }
    return out;
}

}  // namespace tt
