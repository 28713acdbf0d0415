/*
 * Swaps itself in as the analytics override and zeroes the sequence count, then puts both saved
 * values back, so nested instances must end in reverse order.
 */
#include "platform/analytics/ScopedRecordingAnalytics.h"

#include "platform/analytics/Analytics.h"

namespace tt {

ScopedRecordingAnalytics::ScopedRecordingAnalytics()
    : previous_(Analytics::Get().override_), previousSeq_(Analytics::Get().seq_) {
    Analytics::Get().override_ = this;
    Analytics::Get().seq_ = 0;
}

ScopedRecordingAnalytics::~ScopedRecordingAnalytics() {
    Analytics::Get().override_ = previous_;
    Analytics::Get().seq_ = previousSeq_;
}

}  // namespace tt
