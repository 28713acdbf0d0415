#include "weapons/ShotEndCounter.h"

#include <utility>

namespace tt {

std::shared_ptr<ShotEndCounter> ShotEndCounter::Make(int shells, std::function<void()> endAction) {
    return std::shared_ptr<ShotEndCounter>(new ShotEndCounter(shells, std::move(endAction)));
}

std::function<void()> ShotEndCounter::Handler() {
    return [self = shared_from_this()] { self->ShellEnded(); };
}

void ShotEndCounter::ShellEnded() {
    if (--remaining_ > 0) return;
    // Cleared before it runs, so a late end (or one the action causes) runs nothing.
    std::function<void()> action = std::move(endAction_);
    endAction_ = nullptr;
    if (action) action();
}

}  // namespace tt
