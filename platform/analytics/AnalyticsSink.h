#pragma once
// Where analytics events go. Called on the main thread, from inside the frame: a sink must
// not wait on a disk or a network.
#include "platform/analytics/AnalyticsEvent.h"

namespace tt {

class AnalyticsSink {
public:
    virtual ~AnalyticsSink() = default;
    virtual void Write(const AnalyticsEvent& event) = 0;
};

}  // namespace tt
