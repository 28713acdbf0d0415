/*
 * Turns the typed event calls into AnalyticsEvent records and hands them to the current sink.
 * Named events pass through SendNamed while ad offers fill their own fields, but both end in Send,
 * which adds the sequence number and frame just before the write. The front starts with a null
 * sink, so without an override, events sent before Start are numbered and then discarded.
 */
#include "platform/analytics/Analytics.h"

#include "platform/analytics/JsonLinesAnalytics.h"
#include "platform/analytics/NullAnalytics.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace tt {

Analytics& Analytics::Get() {
    static Analytics front;
    return front;
}

Analytics::Analytics() : owned_(std::make_unique<NullAnalytics>()) {}

void Analytics::Start(const AnalyticsSetup& setup) {
    // An empty data folder counts as off even when `enabled` is true.
    if (!setup.enabled || setup.dataDir.empty()) {
        log::Info("analytics off: no analytics file is written");
        SetSink(nullptr);
        return;
    }
    JsonLinesAnalytics::Options options;
    options.folder = setup.dataDir;
    options.writeUtc = !setup.headless;
    SetSink(std::make_unique<JsonLinesAnalytics>(std::move(options)));
}

void Analytics::Stop() {
    SetSink(nullptr);
}

void Analytics::SetSink(std::unique_ptr<AnalyticsSink> sink) {
    // The old sink goes first: a file sink drains its queue before the next one opens.
    owned_.reset();
    // owned_ must never stay null, because sink() dereferences it without a check.
    owned_ = sink ? std::move(sink) : std::make_unique<NullAnalytics>();
}

AnalyticsSink& Analytics::sink() const {
    // The override hides owned_ without replacing it, so a SetSink call made meanwhile shows only
    // once the override is cleared.
    return override_ ? *override_ : *owned_;
}

void Analytics::GameStart(AnalyticsParams params) {
    SendNamed(AnalyticsEventKind::GameStart, std::nullopt, std::move(params));
}

void Analytics::LevelStart(std::string levelName, AnalyticsParams params) {
    SendNamed(AnalyticsEventKind::LevelStart, std::move(levelName), std::move(params));
}

void Analytics::LevelUp(std::string name, AnalyticsParams params) {
    SendNamed(AnalyticsEventKind::LevelUp, std::move(name), std::move(params));
}

void Analytics::LevelComplete(std::string levelName, AnalyticsParams params) {
    SendNamed(AnalyticsEventKind::LevelComplete, std::move(levelName), std::move(params));
}

void Analytics::GameOver(std::optional<std::string> name, AnalyticsParams params) {
    SendNamed(AnalyticsEventKind::GameOver, std::move(name), std::move(params));
}

void Analytics::SendNamed(AnalyticsEventKind kind, std::optional<std::string> name, AnalyticsParams params) {
    AnalyticsEvent e;
    e.kind = kind;
    e.name = std::move(name);
    e.params = std::move(params);
    Send(std::move(e));
}

void Analytics::AdOffer(bool rewarded, AdNetwork network, std::optional<std::string> placement,
                        AnalyticsParams params) {
    AnalyticsEvent e;
    e.kind = AnalyticsEventKind::AdOffer;
    e.rewarded = rewarded;
    e.network = network;
    e.placement = std::move(placement);
    e.params = std::move(params);
    Send(std::move(e));
}

// The increment comes first, so the first event gets 1. Start and Stop leave the counter alone, so
// numbering continues across a change of sink.
void Analytics::Send(AnalyticsEvent event) {
    // Counted even when the sink drops the event, so gaps in the file show.
    event.seq = ++seq_;
    Scene* scene = Scene::Active();
    event.frame = scene ? scene->time().frameCount : 0;
    // The sink gets a reference to this call's own event, so one that keeps events must copy them.
    sink().Write(event);
}

}  // namespace tt
