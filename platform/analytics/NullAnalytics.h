#pragma once
// Analytics off: events are dropped, no file is made or touched.
#include "platform/analytics/AnalyticsSink.h"

namespace tt {

class NullAnalytics : public AnalyticsSink {
public:
    void Write(const AnalyticsEvent&) override {}
};

}  // namespace tt
