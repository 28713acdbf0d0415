#pragma once
// The local date and time the game reads (the login reward's "now"). The system clock unless
// a test or a headless run sets another, so runs that must repeat read the same times.
#include <cstdint>
#include <functional>

#include "platform/core/Locale.h"

namespace tt {

class WallClock {
public:
    static LocalDateTime Now();
    /// Reads `now` from here on; an empty function goes back to the system clock.
    static void Set(std::function<LocalDateTime()> now);
    /// Always `time`, until set again.
    static void SetFixed(const LocalDateTime& time);
    /// `start` plus the whole seconds `elapsedSeconds` reports (a headless run passes its
    /// game time), so the clock moves with the run and never with the machine.
    static void StartFrom(const LocalDateTime& start, std::function<double()> elapsedSeconds);
    static void Reset() { Set({}); }

    /// `time` moved by `seconds` on the calendar, with no zone; clamped to years 1 to 9999.
    static LocalDateTime AddSeconds(const LocalDateTime& time, int64_t seconds);
};

}  // namespace tt
