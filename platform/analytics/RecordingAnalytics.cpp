/*
 * Formats recorded events with the log's own FormatLine, passing no time so the "utc" key is left
 * out.
 */
#include "platform/analytics/RecordingAnalytics.h"

#include "platform/analytics/JsonLinesAnalytics.h"

namespace tt {

std::vector<std::string> RecordingAnalytics::lines() const {
    std::vector<std::string> out;
    out.reserve(events_.size());
    for (const AnalyticsEvent& e : events_) out.push_back(JsonLinesAnalytics::FormatLine(e));
    return out;
}

}  // namespace tt
