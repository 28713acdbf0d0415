/*
 * Formats and parses local dates and groups digits by the conventions of one process-wide culture.
 * The culture is chosen by name or, on first use, from the environment, and comes from a fixed
 * table with an invariant entry as fallback. Formatting and parsing walk the same pattern token by
 * token, so text written under a culture reads back under that culture. The date type works in
 * whole seconds and converts to and from system time through the C library's zone rules.
 */
#include "platform/core/Locale.h"

#include <array>
#include <cstdlib>
#include <ctime>

namespace tt {
namespace {

/// A culture's conventions. Date patterns use yyyy, MM/M, dd/d, HH/H (24 h), hh/h (12 h), mm,
/// ss and tt (the AM/PM designator); a doubled letter means two digits, a single one no
/// leading zero.
struct Culture {
    std::string_view name;
    std::string_view dateTimePattern;
    std::string_view groupSeparator;
    std::string_view am;
    std::string_view pm;
};

constexpr Culture INVARIANT{"", "MM/dd/yyyy HH:mm:ss", ",", "AM", "PM"};
// The first culture of each language is the one its region-less name falls back to.
constexpr std::array CULTURES{
    Culture{"en-US", "M/d/yyyy h:mm:ss tt", ",", "AM", "PM"},
    Culture{"en-GB", "dd/MM/yyyy HH:mm:ss", ",", "AM", "PM"},
    Culture{"ja-JP", "yyyy/MM/dd H:mm:ss", ",", "午前", "午後"},
    Culture{"de-DE", "dd.MM.yyyy HH:mm:ss", ".", "AM", "PM"},
    // A plain space rather than U+202F: every font the game ships has a glyph for it.
    Culture{"fr-FR", "dd/MM/yyyy HH:mm:ss", " ", "AM", "PM"},
};

// Null until a culture is first needed or set. It points only into the constant tables above, so
// it cannot dangle.
const Culture* current = nullptr;

// Bytes outside A to Z pass through unchanged, whatever the C locale is.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

/// "ja_JP.UTF-8@x" -> "ja-JP".
std::string Normalize(std::string_view name) {
    // Cuts at the first dot or at sign; if neither occurs, find_first_of gives npos and the whole
    // name is kept.
    std::string out(name.substr(0, name.find_first_of(".@")));
    for (char& c : out)
        if (c == '_') c = '-';
    return out;
}

/// The culture for `name`, or null when the table has none for it.
const Culture* FindCulture(std::string_view name) {
    const std::string normalized = Normalize(name);
    if (normalized.empty() || normalized == "C" || normalized == "POSIX") return &INVARIANT;
    for (const Culture& culture : CULTURES)
        if (EqualsIgnoreCase(culture.name, normalized)) return &culture;
    // No exact match, so only the part before the hyphen counts: "en-AU" becomes "en" and finds
    // en-US, the first English row, while "pt-BR" finds nothing.
    const std::string_view language = std::string_view(normalized).substr(0, normalized.find('-'));
    for (const Culture& culture : CULTURES)
        if (EqualsIgnoreCase(culture.name.substr(0, culture.name.find('-')), language))
            return &culture;
    return nullptr;
}

const Culture& EnvironmentCulture() {
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(variable);
        // The first variable that is set and not empty decides. If its culture is unknown the
        // result is INVARIANT, and the later variables are not consulted.
        if (value && *value) {
            const Culture* culture = FindCulture(value);
            return culture ? *culture : INVARIANT;
        }
    }
    return INVARIANT;
}

const Culture& Current() {
    if (!current) current = &EnvironmentCulture();
    return *current;
}

/// The run of identical letters starting at `pos` of a pattern.
std::string_view TokenAt(std::string_view pattern, size_t pos) {
    size_t end = pos;
    while (end < pattern.size() && pattern[end] == pattern[pos]) ++end;
    return pattern.substr(pos, end - pos);
}

bool IsPatternLetter(char c) {
    return c == 'y' || c == 'M' || c == 'd' || c == 'H' || c == 'h' || c == 'm' || c == 's' ||
           c == 't';
}

// Returns a pointer so that the parser can write through it. Seconds are the default case, so
// callers must deal with 't' before calling.
int* FieldOf(LocalDateTime& time, char letter) {
    switch (letter) {
        case 'y': return &time.year;
        case 'M': return &time.month;
        case 'd': return &time.day;
        case 'H':
        case 'h': return &time.hour;
        case 'm': return &time.minute;
        default: return &time.second;
    }
}

void AppendNumber(std::string& out, int value, size_t minDigits) {
    std::string digits = std::to_string(value);
    // Pads but never cuts: 7 with two digits gives "07", and 2024 stays "2024".
    if (digits.size() < minDigits) out.append(minDigits - digits.size(), '0');
    out += digits;
}

/// Reads `min` to `max` digits at `pos`; advances `pos` past them.
std::optional<int> ReadNumber(std::string_view text, size_t& pos, size_t min, size_t max) {
    size_t count = 0;
    int value = 0;
    // Stops at `max` digits or the first other character: "7/4" with 1 to 2 digits gives 7 and
    // leaves `pos` on the slash. Callers pass at most 4 as `max`, so `value` cannot overflow.
    while (count < max && pos + count < text.size() && IsDigit(text[pos + count])) {
        value = value * 10 + (text[pos + count] - '0');
        ++count;
    }
    // On failure `pos` is left where it was.
    if (count < min) return std::nullopt;
    pos += count;
    return value;
}

}  // namespace

LocalDateTime LocalDateTime::Now() { return FromTimePoint(std::chrono::system_clock::now()); }

LocalDateTime LocalDateTime::FromTimePoint(std::chrono::system_clock::time_point time) {
    // Floor rounds towards the past even before 1970, where half a second before the epoch becomes
    // -1 and not 0.
    const std::time_t seconds = std::chrono::system_clock::to_time_t(
        std::chrono::floor<std::chrono::seconds>(time));
    std::tm local{};
    localtime_r(&seconds, &local);
    // The C struct counts years from 1900 and months from 0.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::chrono::system_clock::time_point LocalDateTime::ToTimePoint() const {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;  // let the zone rules decide whether daylight saving applies
    // mktime normalizes fields that are out of range, so 32 January turns into 1 February; call
    // IsValid first where that matters.
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

bool LocalDateTime::IsValid() const {
    using namespace std::chrono;
    const year_month_day date{std::chrono::year{year}, std::chrono::month{unsigned(month)},
                              std::chrono::day{unsigned(day)}};
    // date.ok() knows month lengths and leap years, so 29 February passes in 2024 and fails in
    // 2023. A leap second, 60, is refused.
    return year >= 1 && year <= 9999 && month >= 1 && day >= 1 && date.ok() && hour >= 0 &&
           hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

int64_t LocalDateTime::SecondsSince(const LocalDateTime& earlier) const {
    using namespace std::chrono;
    // Counts clock-face seconds with every day 86400 long and no zone rules: from 23:59:59 to
    // 00:00:01 the next day is 2. Across a daylight saving change this differs from the time that
    // really passed.
    auto wallClock = [](const LocalDateTime& t) {
        const sys_days date{std::chrono::year{t.year} / t.month / t.day};
        return date.time_since_epoch() / 1s + int64_t{t.hour} * 3600 + t.minute * 60 + t.second;
    };
    return wallClock(*this) - wallClock(earlier);
}

bool Locale::SetCulture(std::string_view name) {
    const Culture* culture = FindCulture(name);
    // An unknown name still changes the culture, to INVARIANT; the false result only reports that
    // the name was not found.
    current = culture ? culture : &INVARIANT;
    return culture != nullptr;
}

void Locale::UseEnvironmentCulture() { current = &EnvironmentCulture(); }

std::string Locale::CultureName() { return std::string(Current().name); }

std::string Locale::FormatGeneralDateTime(const LocalDateTime& time) {
    const Culture& culture = Current();
    const std::string_view pattern = culture.dateTimePattern;
    std::string out;
    for (size_t pos = 0; pos < pattern.size();) {
        if (!IsPatternLetter(pattern[pos])) {
            out += pattern[pos++];
            continue;
        }
        const std::string_view token = TokenAt(pattern, pos);
        pos += token.size();
        if (token[0] == 't') {
            // Hours 0 to 11 take the morning designator, 12 to 23 the afternoon one.
            out += time.hour < 12 ? culture.am : culture.pm;
        } else if (token[0] == 'h') {
            // Maps 0 to 12, 12 to 12 and 13 to 1: (13 + 11) % 12 + 1 is 1.
            AppendNumber(out, (time.hour + 11) % 12 + 1, token.size());
        } else {
            // FieldOf needs an object it may modify, so it gets a copy of the const argument.
            LocalDateTime copy = time;
            AppendNumber(out, *FieldOf(copy, token[0]), token.size());
        }
    }
    return out;
}

std::optional<LocalDateTime> Locale::ParseGeneralDateTime(std::string_view text) {
    const Culture& culture = Current();
    const std::string_view pattern = culture.dateTimePattern;
    LocalDateTime time;
    // Stays empty for patterns without a designator; their hour is written straight into `time`.
    std::optional<bool> pm;
    int hour12 = 0;
    size_t at = 0;
    for (size_t pos = 0; pos < pattern.size();) {
        if (!IsPatternLetter(pattern[pos])) {
            // Separators must match exactly, with no skipping of extra spaces.
            if (at >= text.size() || text[at] != pattern[pos]) return std::nullopt;
            ++at;
            ++pos;
            continue;
        }
        const std::string_view token = TokenAt(pattern, pos);
        pos += token.size();
        if (token[0] == 't') {
            const std::string_view rest = text.substr(at);
            // The designators are matched byte for byte, so "am" in small letters is refused where
            // the culture has "AM".
            if (rest.starts_with(culture.am)) {
                pm = false;
                at += culture.am.size();
            } else if (rest.starts_with(culture.pm)) {
                pm = true;
                at += culture.pm.size();
            } else {
                return std::nullopt;
            }
            continue;
        }
        // A doubled token needs exactly two digits and a year exactly four; a single letter takes
        // one or two, so under "M/d/yyyy" both "7/4/2024" and "07/04/2024" are read.
        const size_t digits = token[0] == 'y' ? 4 : 2;
        const std::optional<int> value =
            ReadNumber(text, at, token.size() == 1 ? 1 : digits, digits);
        if (!value) return std::nullopt;
        // The 12-hour value waits in `hour12`, because the designator comes later in the pattern.
        if (token[0] == 'h')
            hour12 = *value;
        else
            *FieldOf(time, token[0]) = *value;
    }
    // Text left over after the pattern makes the whole parse fail.
    if (at != text.size()) return std::nullopt;
    if (pm) {
        if (hour12 < 1 || hour12 > 12) return std::nullopt;
        // 12 AM gives 0, 12 PM gives 12 and 1 PM gives 13.
        time.hour = hour12 % 12 + (*pm ? 12 : 0);
    }
    // The digits alone can still spell an impossible date, such as month 13 or 30 February.
    if (!time.IsValid()) return std::nullopt;
    return time;
}

std::string Locale::FormatNumberGrouped(int64_t value) {
    // Through the unsigned magnitude, so the most negative value has one too.
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value)
                                         : static_cast<uint64_t>(value);
    const std::string digits = std::to_string(magnitude);
    const std::string_view separator = Current().groupSeparator;
    std::string out = value < 0 ? "-" : "";
    for (size_t i = 0; i < digits.size(); ++i) {
        // A separator goes wherever the digits still to come are a multiple of three: 1234567 gets
        // one before the 2 and one before the 5. The test on `i` keeps 123 from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    return out;
}

std::string Locale::ReplaceDigitRuns(std::string_view text, std::string_view replacement) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (!IsDigit(text[i])) {
            out += text[i++];
            continue;
        }
        while (i < text.size() && IsDigit(text[i])) ++i;
        // A whole run becomes one replacement: "Lv12 x3" with "#" gives "Lv# x#".
        out += replacement;
    }
    return out;
}

}  // namespace tt
