#pragma once
// A sink that keeps every event, for tests. Usually installed for a scope through
// ScopedRecordingAnalytics.
#include <string>
#include <vector>

#include "platform/analytics/AnalyticsSink.h"

namespace tt {

class RecordingAnalytics : public AnalyticsSink {
public:
    void Write(const AnalyticsEvent& event) override { events_.push_back(event); }

    const std::vector<AnalyticsEvent>& events() const { return events_; }
    /// Each event as the JSON-lines file writes it in a headless run.
    std::vector<std::string> lines() const;
    void Clear() { events_.clear(); }

private:
    std::vector<AnalyticsEvent> events_;
};

}  // namespace tt
