#pragma once
// The device's culture and the text forms that depend on it: the general date-and-time form,
// grouped numbers, and the digit runs inside labels.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tt {

/// A local wall-clock date and time to the second, with no zone.
struct LocalDateTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    static LocalDateTime Now();
    /// The local time (system time zone) of `time`, truncated to the second.
    static LocalDateTime FromTimePoint(std::chrono::system_clock::time_point time);
    /// This local time as an instant; in a daylight-saving gap or overlap the OS picks one.
    std::chrono::system_clock::time_point ToTimePoint() const;
    /// Year 1 to 9999, a real calendar day, 0:00:00 to 23:59:59.
    bool IsValid() const;
    /// Wall-clock seconds from `earlier` to this one (negative when `earlier` is later). The
    /// values carry no zone, so a daylight-saving change in between is not counted.
    int64_t SecondsSince(const LocalDateTime& earlier) const;

    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

/// The culture whose conventions the text forms follow: taken from the environment
/// (LC_ALL, then LC_TIME, then LANG) on first use, or set in code.
class Locale {
public:
    /// Accepts "ja-JP", "ja_JP.UTF-8", "de", "C"... A known language with an unknown region
    /// takes that language's culture; anything else the invariant one. False in that last case
    /// unless the name asked for it ("C", "POSIX", "").
    static bool SetCulture(std::string_view name);
    /// Goes back to the culture of the environment.
    static void UseEnvironmentCulture();
    /// "en-US", "ja-JP"...; empty for the invariant culture.
    static std::string CultureName();

    /// Short date and long time: "12/23/2026 8:42:05 PM" in en-US, "2026/12/23 20:42:05" in
    /// ja-JP.
    static std::string FormatGeneralDateTime(const LocalDateTime& time);
    /// The exact inverse of FormatGeneralDateTime in the same culture. Nullopt for anything
    /// else: other text, fields out of range, days the calendar lacks, trailing text.
    static std::optional<LocalDateTime> ParseGeneralDateTime(std::string_view text);

    /// Digits grouped by three with the culture's separator: "1,234,567", "-1.234.567".
    static std::string FormatNumberGrouped(int64_t value);

    /// Replaces every run of ASCII digits with `replacement`: ("Lv.12", "7") gives "Lv.7".
    /// Bytes outside the runs are copied untouched, so UTF-8 text around them survives.
    static std::string ReplaceDigitRuns(std::string_view text, std::string_view replacement);
};

}  // namespace tt
