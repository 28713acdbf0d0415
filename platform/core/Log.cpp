/*
 * Sends each line to one process-wide logger and to every capture alive at that moment. GetState
 * builds the logger on first use with a stderr sink; OpenFile adds a file sink beside it, and
 * SetStderr changes the stderr sink alone. A ScopedLogCapture puts its own address in the shared
 * list when made and takes it out when destroyed, so Write can fill it directly.
 */
#include "platform/core/Log.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <filesystem>

namespace tt::log {
namespace {

struct State {
    std::shared_ptr<spdlog::logger> logger;
    std::shared_ptr<spdlog::sinks::sink> stderrSink;
    std::string filePath;
    std::vector<ScopedLogCapture*> captures;
};

State& GetState() {
    static State state = [] {
        State s;
        s.stderrSink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        s.logger = std::make_shared<spdlog::logger>("tumbletown", s.stderrSink);
        s.logger->set_pattern("[%H:%M:%S.%e] [%l] %v");
        s.logger->set_level(spdlog::level::info);
        s.logger->flush_on(spdlog::level::err);
        return s;
    }();
    return state;
}

}  // namespace

void Write(Level level, std::string_view text) {
    State& s = GetState();
    s.logger->log(level == Level::Error ? spdlog::level::err : spdlog::level::info, "{}", text);
    // Captures are fed past the sinks, so they still get their lines when stderr is silenced.
    for (ScopedLogCapture* capture : s.captures) capture->lines_.push_back({level, std::string(text)});
}

void OpenFile(const std::string& folder) {
    State& s = GetState();
    std::string path = (std::filesystem::path(folder) / "tumbletown.log").string();
    if (path == s.filePath) return;
    try {
        auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(path, 1024 * 1024, 3);
        // The logger's set_pattern reached just the sinks it had then, so this one needs its own.
        sink->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
        s.logger->sinks().push_back(sink);
        // Stored after the sink has opened, so a failed attempt is tried again by the next call
        // with the same folder.
        s.filePath = path;
    } catch (const spdlog::spdlog_ex& e) {
        Write(Level::Error, fmt::format("log file {} could not be opened: {}", path, e.what()));
    }
}

void SetStderr(bool enabled) {
    GetState().stderrSink->set_level(enabled ? spdlog::level::trace : spdlog::level::off);
}

ScopedLogCapture::ScopedLogCapture() { GetState().captures.push_back(this); }

ScopedLogCapture::~ScopedLogCapture() {
    auto& captures = GetState().captures;
    captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
}

std::vector<std::string> ScopedLogCapture::errors() const {
    std::vector<std::string> out;
    for (const Line& line : lines_)
        if (line.level == Level::Error) out.push_back(line.text);
    return out;
}

int ScopedLogCapture::Count(Level level, std::string_view needle) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const Line& line) {
        return line.level == level && line.text.find(needle) != std::string::npos;
    }));
}

}  // namespace tt::log
