#pragma once
// The running scene and background loads of the next one. A load is a list of work units
// (read the file, parse it, one per referenced template, the object tree in chunks) run a few
// per frame; after the last one the switch happens at that frame's end: the old scene goes,
// the new one's roots enter together and only then get their creation calls.
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Scene.h"

namespace tt {

class SceneBuilder;

class SceneLoadOperation {
public:
    const std::string& sceneName() const { return name_; }
    /// Work done over work known, scaled to 0..0.9 while loading; 1 once the scene is active.
    float progress() const { return progress_; }
    /// True once the new scene is active, or once the load has failed.
    bool isDone() const { return done_; }
    bool failed() const { return failed_; }

private:
    friend class SceneManager;
    std::string name_;
    float progress_ = 0.0f;
    bool done_ = false;
    bool failed_ = false;
};

class SceneManager {
public:
    /// Object entries built per work unit.
    static constexpr int ENTRIES_PER_UNIT = 50;

    static SceneManager& Get();

    Scene* activeScene() const { return active_.get(); }
    /// Replaces the running scene with an empty one.
    Scene& CreateEmpty(std::string name);
    /// Loads "<assets>/scenes/<name>.json" at once in place of the running scene. False (logged)
    /// when the file is unusable; the running scene then stays.
    bool LoadScene(std::string_view name);
    /// Starts a background load; a load already running is replaced.
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string name);
    bool isLoading() const { return load_ != nullptr; }
    /// True once a background load has failed, until the next load starts.
    bool loadFailed() const { return loadFailed_; }

    /// Headless runs do a fixed number of units per frame so they repeat exactly; a window
    /// gives the load a time budget per frame (at least one unit).
    void SetUnitBudget(int unitsPerFrame);
    void SetTimeBudget(double milliseconds);

    /// One frame of the running scene, then the load's work for this frame, then the switch.
    void Frame(float unscaledDelta);
    /// Ends every scene (program exit, tests).
    void Reset();

private:
    struct Load;
    bool RunUnit(Load& load);
    void Switch(Load& load);

    std::unique_ptr<Scene> active_;
    std::unique_ptr<Load> load_;
    bool loadFailed_ = false;
    int unitBudget_ = 4;
    double timeBudgetMs_ = -1.0;
};

}  // namespace tt
