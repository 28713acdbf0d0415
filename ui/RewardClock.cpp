/*
 * Keeps one replaceable time source, created on first use; each Now call tries it before the
 * system clock.
 */
#include "ui/RewardClock.h"

#include <utility>

namespace tt {

namespace {
std::function<LocalDateTime()>& Source() {
    static std::function<LocalDateTime()> source;
    return source;
}
}  // namespace

LocalDateTime RewardClock::Now() { return Source() ? Source()() : LocalDateTime::Now(); }

void RewardClock::Set(std::function<LocalDateTime()> now) { Source() = std::move(now); }

}  // namespace tt
