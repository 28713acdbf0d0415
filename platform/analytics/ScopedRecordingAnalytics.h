#pragma once
// Records every analytics event sent while it lives, as a fresh run would: the sequence
// restarts at 1. The earlier sink and count come back when it goes. Nests.
#include <cstdint>

#include "platform/analytics/RecordingAnalytics.h"

namespace tt {

class ScopedRecordingAnalytics : public RecordingAnalytics {
public:
    ScopedRecordingAnalytics();
    ~ScopedRecordingAnalytics() override;
    ScopedRecordingAnalytics(const ScopedRecordingAnalytics&) = delete;
    ScopedRecordingAnalytics& operator=(const ScopedRecordingAnalytics&) = delete;

private:
    AnalyticsSink* previous_;
    int64_t previousSeq_;
};

}  // namespace tt
