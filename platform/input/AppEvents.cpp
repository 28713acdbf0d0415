/*
 * Keeps one process-wide list of callbacks, each tagged with the kind of event it waits for, and
 * calls the matching ones when the app pauses, resumes or gets the debug key. Adding a listener
 * hands out the id that Remove takes back. The paused flag lets Pause and Resume through only on a
 * real change.
 */
#include "platform/input/AppEvents.h"

#include <vector>

namespace tt {
namespace {

enum class Kind { Pause, Resume, DebugToggle };

struct Entry {
    int id;
    Kind kind;
    AppEvents::Listener listener;
};

struct State {
    std::vector<Entry> listeners;
    int nextId = 1;
    bool paused = false;
};

State& S() {
    static State s;
    return s;
}

int Add(Kind kind, AppEvents::Listener listener) {
    int id = S().nextId++;
    S().listeners.push_back({id, kind, std::move(listener)});
    return id;
}

void Notify(Kind kind) {
    // A copy: a listener may add or remove listeners.
    std::vector<Entry> now = S().listeners;
    // A listener removed during this round is still called in it, and one added now first hears
    // the next event.
    for (const Entry& e : now)
        if (e.kind == kind && e.listener) e.listener();
}

}  // namespace

int AppEvents::OnPause(Listener listener) { return Add(Kind::Pause, std::move(listener)); }
int AppEvents::OnResume(Listener listener) { return Add(Kind::Resume, std::move(listener)); }
int AppEvents::OnDebugToggle(Listener listener) { return Add(Kind::DebugToggle, std::move(listener)); }

void AppEvents::Remove(int id) {
    std::erase_if(S().listeners, [&](const Entry& e) { return e.id == id; });
}

// nextId is not reset, so an id from before this call can't remove a listener added after it.
void AppEvents::RemoveAll() {
    S().listeners.clear();
    S().paused = false;
}

void AppEvents::Pause() {
    if (S().paused) return;
    // Set before the listeners run: one that asks paused() gets the new state, and one that calls
    // Pause() again returns at once instead of recursing.
    S().paused = true;
    Notify(Kind::Pause);
}

void AppEvents::Resume() {
    if (!S().paused) return;
    S().paused = false;
    Notify(Kind::Resume);
}

bool AppEvents::paused() { return S().paused; }

void AppEvents::DebugToggle() { Notify(Kind::DebugToggle); }

}  // namespace tt
