#pragma once
// Templates and assets by resource path. A template is an object tree outside any scene,
// loaded from "<assets>/Resources/<path>.json" once and kept; live copies come from
// Scene::Instantiate. Assets ("sounds/boom.wav") are loaded once per type and path.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include "platform/core/GameObject.h"

namespace tt {

class Scene;

class Resources {
public:
    /// The assets folder (holds ProjectSettings.json, Resources/, scenes/ and asset files).
    static void SetRoot(std::string folder);
    static const std::string& root();
    /// "<root>/<relative>".
    static std::string AssetPath(std::string_view relative);

    /// The template at `path` ("Prefabs/Buildings/Tower"), or null (logged) when it is
    /// missing or not a JSON object tree.
    static GameObject* Load(std::string_view path);
    template <class T>
    static T* Load(std::string_view path) {
        GameObject* go = Load(path);
        return go ? go->GetComponent<T>() : nullptr;
    }
    /// Whether a template is loaded or its file exists at `path`; quiet, for callers that
    /// report a missing template in their own words.
    static bool Exists(std::string_view path);
    /// Registers a template from JSON text under `path`, replacing any loaded one (tests,
    /// tools). Returns its root, or null when the text is unusable.
    static GameObject* AddFromText(std::string_view path, std::string_view json);
    /// The path a loaded template's root was loaded under, or "" when `root` is none.
    static std::string PathOf(const GameObject* root);
    /// Every template path under Resources/<folder>/, sorted (stage lists, building lists).
    static std::vector<std::string> List(std::string_view folder);

    /// A shared asset of type T (which has `static std::shared_ptr<T> LoadAsset(path)`).
    template <class T>
    static std::shared_ptr<T> LoadAsset(const std::string& path) {
        auto key = std::make_pair(std::type_index(typeid(T)), path);
        auto& cache = AssetCache();
        if (auto it = cache.find(key); it != cache.end()) return std::static_pointer_cast<T>(it->second);
        std::shared_ptr<T> made = T::LoadAsset(path);
        cache[key] = made;
        return made;
    }

    /// Forgets every template and asset (templates' objects are freed: no live copy refers
    /// to them except through refs, which turn false).
    static void UnloadAll();

private:
    using AssetKey = std::pair<std::type_index, std::string>;
    static std::map<AssetKey, std::shared_ptr<void>>& AssetCache();
};

/// Builds an object tree outside any scene from one object entry of JSON text. `origin`
/// names the text in error lines. Null only when the text is not a JSON object.
std::unique_ptr<GameObject> LoadObjectTree(std::string_view json, const std::string& origin);

/// Builds a scene file's objects a few at a time, for loads spread over frames. Parse, load
/// the referenced templates, BuildSome until it returns true, then Finish hands every root to
/// the scene at once (their Awake calls run then, not before).
class SceneBuilder {
public:
    explicit SceneBuilder(std::string origin);
    ~SceneBuilder();
    SceneBuilder(const SceneBuilder&) = delete;
    SceneBuilder& operator=(const SceneBuilder&) = delete;

    /// False (logged) when the text is not a scene.
    bool Parse(std::string_view text);
    /// Template paths the scene names, each once, in order of appearance.
    const std::vector<std::string>& referencedTemplates() const;
    /// Builds up to `count` more object entries; true once all are built.
    bool BuildSome(int count);
    size_t entryCount() const;
    size_t builtCount() const;
    float fractionBuilt() const;
    /// Reads the field values (references may cross roots) and moves the roots into `scene`.
    void Finish(Scene& scene);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// Loads "<root>/scenes/<name>.json" ({"objects": [...]}) into `scene`, root by root;
/// `progress` (optional) hears 0..1 as roots are built. False (logged) when the file is
/// missing or unusable; the scene then holds whatever could be built.
bool LoadScene(Scene& scene, std::string_view name, const std::function<void(float)>& progress = {});
/// Same from JSON text.
bool LoadSceneFromText(Scene& scene, std::string_view json, const std::string& origin,
                       const std::function<void(float)>& progress = {});

}  // namespace tt
