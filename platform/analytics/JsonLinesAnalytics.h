#pragma once
// The analytics log kept on the device: one JSON object per line appended to analytics.jsonl
// in the data folder. The frame only formats the line and queues it; one writer thread of its
// own appends and flushes it, rotating at 1 MiB into analytics.1.jsonl. A full queue drops
// its oldest lines; a file that cannot be opened or written drops events with one error line
// per episode. Nothing leaves the device.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/analytics/AnalyticsSink.h"

namespace tt {

class JsonLinesAnalytics : public AnalyticsSink {
public:
    static constexpr const char* FILE_NAME = "analytics.jsonl";
    static constexpr size_t MAX_FILE_BYTES = 1024 * 1024;
    static constexpr size_t QUEUE_LINES = 1024;

    struct Options {
        std::string folder;
        /// The wall-clock "utc" key; headless runs leave it out so equal runs write equal files.
        bool writeUtc = true;
        size_t maxFileBytes = MAX_FILE_BYTES;
        size_t queueLines = QUEUE_LINES;
        /// Test-only: runs on the writer thread before each line (to hold the writer).
        std::function<void()> beforeWrite;
    };

    /// Opens (or creates) the file, ending a line a crash left cut. Never fails hard: an
    /// unusable file gives one error line and the events are dropped.
    explicit JsonLinesAnalytics(Options options);
    /// Writes every line still queued.
    ~JsonLinesAnalytics() override;
    JsonLinesAnalytics(const JsonLinesAnalytics&) = delete;
    JsonLinesAnalytics& operator=(const JsonLinesAnalytics&) = delete;

    void Write(const AnalyticsEvent& event) override;

    /// Waits up to `timeout` until every line queued so far is written or dropped, then logs
    /// any failure the writer met. False when the time ran out.
    bool Drain(std::chrono::milliseconds timeout);
    const std::string& path() const { return path_; }

    /// The line for `event` without its newline; `utc` (ISO-8601, seconds) follows "frame"
    /// when not empty.
    static std::string FormatLine(const AnalyticsEvent& event, const std::string& utc = {});
    /// Now as "2024-05-01T12:34:56Z".
    static std::string UtcNow();

private:
    struct Impl;
    void ReportWriterFailures();
    void CheckOverflow();

    Options options_;
    std::string path_;
    std::unique_ptr<Impl> impl_;
    uint64_t queued_ = 0;
    uint64_t overrunSeen_ = 0;
    bool overflowing_ = false;
};

}  // namespace tt
