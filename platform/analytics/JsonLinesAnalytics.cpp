#include "platform/analytics/JsonLinesAnalytics.h"

#include <spdlog/async_logger.h>
#include <spdlog/details/thread_pool.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>
#include <vector>

#include "platform/core/Log.h"

namespace tt {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

/// A line cut by a crash (or a failed write) gets its newline, so the next line stands alone.
void EndWithNewline(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) == 0 || ec) return;
    char last = '\n';
    {
        std::ifstream in(path, std::ios::binary);
        in.seekg(-1, std::ios::end);
        in.get(last);
        if (!in) return;
    }
    if (last != '\n') std::ofstream(path, std::ios::binary | std::ios::app) << '\n';
}

/// The rotating file behind a guard: every failure is caught here, reported once per episode
/// (until a line is written again) and the line dropped. Runs on the writer thread.
class GuardedFileSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    GuardedFileSink(std::string path, size_t maxBytes, std::function<void()> beforeWrite)
        : path_(std::move(path)), maxBytes_(maxBytes), beforeWrite_(std::move(beforeWrite)) {}

    /// Opens the file before the writer starts; false (the episode begun) when it cannot.
    bool OpenAtStart(std::string& error) {
        if (Open(error)) return true;
        failing_ = true;
        return false;
    }

    std::vector<std::string> TakeReports() {
        std::lock_guard lock(reportsMutex_);
        return std::exchange(reports_, {});
    }
    uint64_t handled() const { return handled_.load(); }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        if (beforeWrite_) beforeWrite_();
        WriteLine(msg);
        handled_.fetch_add(1);
    }
    void flush_() override {}

private:
    static constexpr auto REOPEN_INTERVAL = std::chrono::seconds(1);

    void WriteLine(const spdlog::details::log_msg& msg) {
        if (!file_) {
            // An unusable file is tried again at most once a second: each attempt costs
            // spdlog's own retries and waits.
            if (!ReopenDue()) return;
            std::string error;
            if (!Open(error)) {
                Fail("could not be opened: " + error);
                return;
            }
        }
        try {
            file_->log(msg);
            file_->flush();
            failing_ = false;
        } catch (const std::exception& e) {
            // Reopened for the next line: the stream may hold half of this one.
            file_.reset();
            Fail(std::string("write failed: ") + e.what());
        }
    }

    bool ReopenDue() const {
        return !lastOpenAttempt_ ||
               std::chrono::steady_clock::now() - *lastOpenAttempt_ >= REOPEN_INTERVAL;
    }

    bool Open(std::string& error) {
        lastOpenAttempt_ = std::chrono::steady_clock::now();
        try {
            EndWithNewline(path_);
            file_ =
                std::make_unique<spdlog::sinks::rotating_file_sink_st>(path_, maxBytes_, 1, false);
            file_->set_pattern("%v");
            lastOpenAttempt_.reset();
            return true;
        } catch (const std::exception& e) {
            error = e.what();
            return false;
        }
    }

    void Fail(std::string what) {
        if (failing_) return;
        failing_ = true;
        std::lock_guard lock(reportsMutex_);
        reports_.push_back(std::move(what));
    }

    std::string path_;
    size_t maxBytes_;
    std::function<void()> beforeWrite_;
    std::unique_ptr<spdlog::sinks::rotating_file_sink_st> file_;
    std::optional<std::chrono::steady_clock::time_point> lastOpenAttempt_;
    bool failing_ = false;
    std::mutex reportsMutex_;
    std::vector<std::string> reports_;
    std::atomic<uint64_t> handled_{0};
};

Json ToJson(const AnalyticsValue& value) {
    return std::visit([](const auto& v) { return Json(v); }, value.value());
}

}  // namespace

struct JsonLinesAnalytics::Impl {
    std::shared_ptr<GuardedFileSink> sink;
    std::shared_ptr<spdlog::details::thread_pool> pool;
    std::shared_ptr<spdlog::async_logger> logger;
};

JsonLinesAnalytics::JsonLinesAnalytics(Options options)
    : options_(std::move(options)),
      path_((fs::path(options_.folder) / FILE_NAME).string()),
      impl_(std::make_unique<Impl>()) {
    impl_->sink =
        std::make_shared<GuardedFileSink>(path_, options_.maxFileBytes, options_.beforeWrite);
    std::string error;
    if (!impl_->sink->OpenAtStart(error))
        log::Error("analytics log {} could not be opened ({}): events are dropped", path_, error);
    // Its own one-thread pool, outside spdlog's registry: the debug log never waits on it.
    impl_->pool = std::make_shared<spdlog::details::thread_pool>(options_.queueLines, 1);
    impl_->logger = std::make_shared<spdlog::async_logger>(
        "analytics", impl_->sink, impl_->pool, spdlog::async_overflow_policy::overrun_oldest);
    impl_->logger->set_pattern("%v");
    impl_->logger->set_level(spdlog::level::info);
}

JsonLinesAnalytics::~JsonLinesAnalytics() {
    // The pool's threads finish every queued line before they join.
    impl_->logger.reset();
    impl_->pool.reset();
    ReportWriterFailures();
}

void JsonLinesAnalytics::Write(const AnalyticsEvent& event) {
    std::string line = FormatLine(event, options_.writeUtc ? UtcNow() : std::string());
    impl_->logger->log(spdlog::level::info, spdlog::string_view_t(line.data(), line.size()));
    ++queued_;
    CheckOverflow();
    ReportWriterFailures();
}

bool JsonLinesAnalytics::Drain(std::chrono::milliseconds timeout) {
    // Every queued line is either handled by the writer or overwritten in the queue.
    auto allHandled = [this] {
        return impl_->sink->handled() + impl_->pool->overrun_counter() >= queued_;
    };
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!allHandled() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    bool drained = allHandled();
    CheckOverflow();
    ReportWriterFailures();
    return drained;
}

void JsonLinesAnalytics::CheckOverflow() {
    uint64_t overrun = impl_->pool->overrun_counter();
    if (overrun > overrunSeen_ && !overflowing_)
        log::Error("analytics log {}: the writer fell behind, oldest events dropped", path_);
    overflowing_ = overrun > overrunSeen_;
    overrunSeen_ = overrun;
}

void JsonLinesAnalytics::ReportWriterFailures() {
    for (const std::string& what : impl_->sink->TakeReports())
        log::Error("analytics log {} {}: events are dropped", path_, what);
}

std::string JsonLinesAnalytics::FormatLine(const AnalyticsEvent& event, const std::string& utc) {
    Json j;
    j["seq"] = event.seq;
    j["frame"] = event.frame;
    if (!utc.empty()) j["utc"] = utc;
    j["event"] = AnalyticsEventName(event.kind);
    switch (event.kind) {
        case AnalyticsEventKind::GameStart:
            break;
        case AnalyticsEventKind::AdOffer:
            j["rewarded"] = event.rewarded;
            j["network"] = AdNetworkName(event.network);
            j["placement"] = event.placement ? Json(*event.placement) : Json(nullptr);
            break;
        default:
            j["name"] = event.name ? Json(*event.name) : Json(nullptr);
            break;
    }
    Json params = Json::object();
    for (const auto& [key, value] : event.params.entries()) params[key] = ToJson(value);
    j["params"] = std::move(params);
    // Bad UTF-8 from a caller becomes U+FFFD instead of an exception; NaN is written as null.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string JsonLinesAnalytics::UtcNow() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

}  // namespace tt
