#pragma once
// The game's analytics events, sent through one process-wide front:
//     Analytics::Get().LevelUp("LevelUP", {{"coin", 5}});
// The front stamps each event with the run's sequence number and the active scene's frame and
// hands it to the sink the app chose at start (the JSON-lines file or nothing). Sending never
// fails visibly and returns nothing the game could depend on.
#include <memory>
#include <optional>
#include <string>

#include "platform/analytics/AnalyticsEvent.h"
#include "platform/analytics/AnalyticsSink.h"

namespace tt {

/// What the app decides at start.
struct AnalyticsSetup {
    /// The data folder; analytics.jsonl is written there.
    std::string dataDir;
    /// False (--no-analytics, or "analytics": false in services.json): the null sink.
    bool enabled = true;
    /// Headless runs leave out the wall-clock time, so equal runs write equal files.
    bool headless = false;
};

class Analytics {
public:
    /// The process-wide front; its sink is the null one until Start.
    static Analytics& Get();

    /// Picks the run's sink: the JSON-lines file in setup.dataDir, or the null sink when
    /// analytics is off (then no file is created or touched).
    void Start(const AnalyticsSetup& setup);
    /// Writes what is still queued and falls back to the null sink (at exit).
    void Stop();
    /// Replaces the owned sink (null: the null sink).
    void SetSink(std::unique_ptr<AnalyticsSink> sink);
    /// The sink events go to now (a test's recorder while one is installed).
    AnalyticsSink& sink() const;
    /// The sequence number of the last event sent, 0 before the first.
    int64_t lastSeq() const { return seq_; }

    void GameStart(AnalyticsParams params = {});
    void LevelStart(std::string levelName, AnalyticsParams params = {});
    void LevelUp(std::string name, AnalyticsParams params = {});
    void LevelComplete(std::string levelName, AnalyticsParams params = {});
    void GameOver(std::optional<std::string> name = std::nullopt, AnalyticsParams params = {});
    void AdOffer(bool rewarded, AdNetwork network, std::optional<std::string> placement,
                 AnalyticsParams params = {});

private:
    friend class ScopedRecordingAnalytics;
    Analytics();
    void Send(AnalyticsEvent event);
    /// The five events that differ only in kind and name.
    void SendNamed(AnalyticsEventKind kind, std::optional<std::string> name, AnalyticsParams params);

    std::unique_ptr<AnalyticsSink> owned_;
    /// A test's recorder, not owned; takes precedence over owned_.
    AnalyticsSink* override_ = nullptr;
    int64_t seq_ = 0;
};

}  // namespace tt
