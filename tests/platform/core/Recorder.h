#pragma once
// A component that writes each lifecycle call it gets into a shared journal.
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace tt::test {

using Journal = std::vector<std::string>;

class Recorder : public Component {
    TT_COMPONENT(Recorder)
public:
    /// Where every Recorder writes; copies of templates write there too.
    static inline Journal* journal = nullptr;
    /// Physics steps fall on frame boundaries that most tests do not care about.
    static inline bool recordFixedUpdate = false;
    std::string label = "R";
    std::function<void(Recorder&)> onAwake, onStart, onUpdate;

    template <class V>
    void Fields(V& v) {
        v("label", label);
    }

    void Awake() override { Note("Awake"); if (onAwake) onAwake(*this); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); if (onStart) onStart(*this); }
    void Update() override { Note("Update"); if (onUpdate) onUpdate(*this); }
    void LateUpdate() override { Note("LateUpdate"); }
    void FixedUpdate() override {
        if (recordFixedUpdate) Note("FixedUpdate");
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* what) {
        if (journal) journal->push_back(label + "." + what);
    }
};

/// Points every Recorder at `j` for the scope.
struct ScopedJournal {
    explicit ScopedJournal(Journal& j) { Recorder::journal = &j; }
    ~ScopedJournal() {
        Recorder::journal = nullptr;
        Recorder::recordFixedUpdate = false;
    }
};

inline Recorder* AddRecorder(GameObject& go, std::string label = "R",
                             std::function<void(Recorder&)> onAwake = {}) {
    // Made outside the object so that Awake already sees the label and the hook.
    auto r = std::make_unique<Recorder>();
    r->label = std::move(label);
    r->onAwake = std::move(onAwake);
    return static_cast<Recorder*>(go.AttachComponent(std::move(r)));
}

}  // namespace tt::test
