#pragma once
// The wall clock the login reward reads. The system clock unless a test or a headless run
// sets another, so runs that must repeat read the same times.
#include <functional>

#include "platform/core/Locale.h"

namespace tt {

class RewardClock {
public:
    static LocalDateTime Now();
    /// Reads `now` from here on; an empty function goes back to the system clock.
    static void Set(std::function<LocalDateTime()> now);
    static void Reset() { Set({}); }
};

}  // namespace tt
