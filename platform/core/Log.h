#pragma once
// The debug log: info and error levels, to stderr and to a bounded rotating file in the data
// folder. Tests capture lines with ScopedLogCapture.
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tt::log {

enum class Level { Info, Error };

struct Line {
    Level level;
    std::string text;
};

/// Writes one line at info level.
void Write(Level level, std::string_view text);

template <class... A>
void Info(fmt::format_string<A...> format, A&&... args) {
    Write(Level::Info, fmt::format(format, std::forward<A>(args)...));
}

template <class... A>
void Error(fmt::format_string<A...> format, A&&... args) {
    Write(Level::Error, fmt::format(format, std::forward<A>(args)...));
}

/// Adds a rotating log file in `folder` (a few files of 1 MiB at most). Safe to call again.
void OpenFile(const std::string& folder);

/// Silences stderr output (tests turn it on again through TT_LOG_STDERR=1).
void SetStderr(bool enabled);

/// Collects every line written while it lives; nests.
class ScopedLogCapture {
public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

    const std::vector<Line>& lines() const { return lines_; }
    std::vector<std::string> errors() const;
    /// Number of lines at `level` whose text contains `needle`.
    int Count(Level level, std::string_view needle = {}) const;
    void Clear() { lines_.clear(); }

private:
    friend void Write(Level, std::string_view);
    std::vector<Line> lines_;
};

}  // namespace tt::log
