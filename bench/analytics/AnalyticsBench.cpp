// What one analytics event costs the frame: sent to the JSON-lines file (format and queue;
// the writer thread does the disk) beside the same event sent to an in-memory recorder, and
// beside formatting the line alone, in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/analytics/Analytics.h"
#include "platform/analytics/JsonLinesAnalytics.h"
#include "platform/analytics/RecordingAnalytics.h"
#include "platform/core/Log.h"

namespace tt::bench {
namespace {

namespace fs = std::filesystem;

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "tt-analytics-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

/// The busiest event of a game: an upgrade bought.
void SendLevelUp(int level) {
    Analytics::Get().LevelUp("LevelUP", {{"shotgun_num", level}});
}

/// Baseline: building the event and handing it to a sink that keeps it in memory.
void BM_SendToRecorder(benchmark::State& state) {
    auto sink = std::make_unique<RecordingAnalytics>();
    RecordingAnalytics* recorder = sink.get();
    Analytics::Get().SetSink(std::move(sink));
    int level = 0;
    for (auto _ : state) {
        SendLevelUp(++level);
        if (recorder->events().size() > 4096) recorder->Clear();
    }
    Analytics::Get().SetSink(nullptr);
}

void BM_FormatLine(benchmark::State& state) {
    AnalyticsEvent e;
    e.seq = 1812;
    e.frame = 123456;
    e.kind = AnalyticsEventKind::LevelUp;
    e.name = "LevelUP";
    e.params = {{"shotgun_num", 5}};
    for (auto _ : state) {
        ++e.seq;
        benchmark::DoNotOptimize(JsonLinesAnalytics::FormatLine(e, "2024-05-01T12:34:56Z"));
    }
}

/// The frame's side of the file sink, interactive (with the wall-clock time). The writer falls
/// behind at this rate and drops the oldest lines: the frame still never waits for it.
void BM_SendToFile(benchmark::State& state) {
    log::SetStderr(false);
    ScratchFolder folder;
    if (folder.path().empty()) {
        state.SkipWithError("no scratch folder");
        return;
    }
    JsonLinesAnalytics::Options options;
    options.folder = folder.path().string();
    Analytics::Get().SetSink(std::make_unique<JsonLinesAnalytics>(options));
    int level = 0;
    for (auto _ : state) SendLevelUp(++level);
    Analytics::Get().SetSink(nullptr);  // drains, after the timed loop
}

BENCHMARK(BM_SendToRecorder);
BENCHMARK(BM_FormatLine);
BENCHMARK(BM_SendToFile);

}  // namespace
}  // namespace tt::bench

BENCHMARK_MAIN();
