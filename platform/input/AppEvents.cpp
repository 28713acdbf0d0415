#include "platform/input/AppEvents.h"

#include <vector>

namespace tt {
namespace {

struct Entry {
    int id;
    bool pause;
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

int Add(bool pause, AppEvents::Listener listener) {
    int id = S().nextId++;
    S().listeners.push_back({id, pause, std::move(listener)});
    return id;
}

void Notify(bool pause) {
    // A copy: a listener may add or remove listeners.
    std::vector<Entry> now = S().listeners;
    for (const Entry& e : now)
        if (e.pause == pause && e.listener) e.listener();
}

}  // namespace

int AppEvents::OnPause(Listener listener) { return Add(true, std::move(listener)); }
int AppEvents::OnResume(Listener listener) { return Add(false, std::move(listener)); }

void AppEvents::Remove(int id) {
    std::erase_if(S().listeners, [&](const Entry& e) { return e.id == id; });
}

void AppEvents::RemoveAll() {
    S().listeners.clear();
    S().paused = false;
}

void AppEvents::Pause() {
    if (S().paused) return;
    S().paused = true;
    Notify(true);
}

void AppEvents::Resume() {
    if (!S().paused) return;
    S().paused = false;
    Notify(false);
}

bool AppEvents::paused() { return S().paused; }

}  // namespace tt
