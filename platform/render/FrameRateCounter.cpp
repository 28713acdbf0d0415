/*
 * Keeps recent frame times and their running sum, from which the rates are worked out; the two
 * must change together.
 */
#include "platform/render/FrameRateCounter.h"

#include <algorithm>
#include <cmath>

namespace tt {

void FrameRateCounter::AddFrame(float seconds) {
    // The negated comparison also rejects NaN.
    if (!(seconds > 0.0f) || !std::isfinite(seconds) || seconds > 60.0f) return;
    frames_.push_back(seconds);
    total_ += seconds;
    // Keep the newest frames that fit in the window (always at least one).
    while (frames_.size() > 1 && total_ - frames_.front() >= WINDOW_SECONDS) {
        // A frame goes only if the rest still fill the window: 0.5, 0.4 and 0.3 all stay, because
        // 0.7 would remain.
        total_ -= frames_.front();
        frames_.pop_front();
    }
}

float FrameRateCounter::framesPerSecond() const {
    return total_ > 0.0 ? static_cast<float>(static_cast<double>(frames_.size()) / total_) : 0.0f;
}

float FrameRateCounter::averageMilliseconds() const {
    return frames_.empty() ? 0.0f : static_cast<float>(total_ * 1000.0 / static_cast<double>(frames_.size()));
}

float FrameRateCounter::worstMilliseconds() const {
    return frames_.empty() ? 0.0f : *std::max_element(frames_.begin(), frames_.end()) * 1000.0f;
}

void FrameRateCounter::Reset() {
    frames_.clear();
    total_ = 0.0;
}

}  // namespace tt
