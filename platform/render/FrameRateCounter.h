#pragma once
// Frame rate over the last second of real time, for the debug readout: the mean rate of the
// frames that ended within the last second.
#include <deque>

namespace tt {

class FrameRateCounter {
public:
    static constexpr float WINDOW_SECONDS = 1.0f;

    /// Adds one frame that took `seconds`; non-positive or absurd times are skipped.
    void AddFrame(float seconds);
    /// Frames per second over the last second; 0 before the first frame.
    float framesPerSecond() const;
    /// Mean and longest frame time over the last second, in milliseconds.
    float averageMilliseconds() const;
    float worstMilliseconds() const;
    void Reset();

private:
    std::deque<float> frames_;
    double total_ = 0.0;
};

}  // namespace tt
