/*
 * Supplies the current local time from a replaceable source function and does calendar arithmetic
 * on it. An empty source means the system clock, and the setters just install another function.
 * Date sums go through a count of seconds since 1970, with no time zone applied.
 */
#include "platform/core/WallClock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace tt {

namespace {
std::function<LocalDateTime()>& Source() {
    static std::function<LocalDateTime()> source;
    return source;
}

int64_t SecondsOfEpoch(const LocalDateTime& t) {
    using namespace std::chrono;
    const sys_days date{year{t.year} / t.month / t.day};
    // Dividing the day count by 1s gives plain seconds: 1970-01-02 01:00:00 becomes 86400 + 3600 =
    // 90000.
    return date.time_since_epoch() / 1s + int64_t{t.hour} * 3600 + int64_t{t.minute} * 60 + t.second;
}

LocalDateTime FromSecondsOfEpoch(int64_t total) {
    using namespace std::chrono;
    constexpr int64_t DAY = 86400;
    // Floor division: a time before 1970 still has its seconds of the day in 0 ... 86399.
    int64_t days = total / DAY;
    int64_t rest = total % DAY;
    // C++ division rounds toward zero, so -1 gives day 0 and rest -1; the correction makes it day
    // -1 and 86399, which is 1969-12-31 23:59:59.
    if (rest < 0) {
        rest += DAY;
        --days;
    }
    const year_month_day date{sys_days{std::chrono::days{days}}};
    LocalDateTime out;
    out.year = static_cast<int>(date.year());
    out.month = static_cast<int>(static_cast<unsigned>(date.month()));
    out.day = static_cast<int>(static_cast<unsigned>(date.day()));
    out.hour = static_cast<int>(rest / 3600);
    out.minute = static_cast<int>(rest % 3600 / 60);
    out.second = static_cast<int>(rest % 60);
    return out;
}
}  // namespace

LocalDateTime WallClock::Now() { return Source() ? Source()() : LocalDateTime::Now(); }

void WallClock::Set(std::function<LocalDateTime()> now) { Source() = std::move(now); }

void WallClock::SetFixed(const LocalDateTime& time) {
    Set([time] { return time; });
}

void WallClock::StartFrom(const LocalDateTime& start, std::function<double()> elapsedSeconds) {
    Set([start, elapsed = std::move(elapsedSeconds)] {
        // Asked again at each read, so the clock follows the run; an empty function leaves it at
        // the start.
        const double seconds = elapsed ? elapsed() : 0.0;
        // NaN or a negative time keeps the start; the cap keeps the cast defined.
        const double whole = seconds > 0.0 ? std::floor(std::min(seconds, 1.0e12)) : 0.0;
        return AddSeconds(start, static_cast<int64_t>(whole));
    });
}

LocalDateTime WallClock::AddSeconds(const LocalDateTime& time, int64_t seconds) {
    static const int64_t FIRST = SecondsOfEpoch({1, 1, 1, 0, 0, 0});
    static const int64_t LAST = SecondsOfEpoch({9999, 12, 31, 23, 59, 59});
    if (!time.IsValid()) return time;
    const int64_t from = SecondsOfEpoch(time);
    // Saturating: an odd offset cannot overflow the sum.
    int64_t to = 0;
    // The limit is compared with the offset moved to its side, because adding first could
    // overflow. Twenty seconds after 9999-12-31 23:59:50 gives LAST.
    if (seconds > 0 && from > LAST - seconds)
        to = LAST;
    else if (seconds < 0 && from < FIRST - seconds)
        to = FIRST;
    else
        to = std::clamp(from + seconds, FIRST, LAST);
    return FromSecondsOfEpoch(to);
}

}  // namespace tt
