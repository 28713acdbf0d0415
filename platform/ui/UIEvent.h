#pragma once
// Handlers of a 2D-layer event (a button's click, a slider's change).
#include <functional>
#include <utility>
#include <vector>

namespace tt {

template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;

    void AddListener(Listener listener) {
        if (listener) listeners_.push_back(std::move(listener));
    }
    void RemoveAllListeners() { listeners_.clear(); }
    /// Replaces every handler by this one (an empty one clears them).
    void SetListener(Listener listener) {
        listeners_.clear();
        AddListener(std::move(listener));
    }
    /// Calls every handler in the order added. Runs over a copy: a handler may replace the
    /// handlers, or destroy the object that owns this event.
    void Invoke(Args... args) const {
        std::vector<Listener> copy = listeners_;
        for (const Listener& l : copy) l(args...);
    }
    size_t listenerCount() const { return listeners_.size(); }

private:
    std::vector<Listener> listeners_;
};

}  // namespace tt
