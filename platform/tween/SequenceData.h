#pragma once
// The state of one sequence in its system's pool. Internal to the tween area.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/tween/TweenHandle.h"
#include "platform/tween/TweenLink.h"

namespace tt {

struct SequenceData {
    static constexpr uint32_t NO_TWEEN = UINT32_MAX;

    /// A tween or a callback on the timeline.
    struct Item {
        double start = 0;
        double length = 0;  // tweens: delay and loops included; callbacks: 0
        uint32_t tween = NO_TWEEN;
        std::function<void()> callback;
    };

    uint32_t generation = 1;
    bool inUse = false;
    bool stepped = false;    // playing: its timeline is fixed
    bool busy = false;       // inside its own step (callbacks may call back into it)
    bool completeRequested = false;
    bool unscaled = false;
    bool loopEntered = false;  // the current loop has begun (Restart rewind done)
    bool freshLoop = false;    // the next pass starts a forward loop: callbacks at 0 are due
    LoopType loopType = LoopType::Restart;
    int loops = 1;
    int loop = 0;        // index of the current loop
    double position = 0;  // seconds into the current loop, counted in play direction
    double duration = 0;
    double lastStart = 0;  // where Join places
    float delay = 0;
    double delayLeft = 0;
    int64_t readyFrame = 0;
    std::vector<Item> items;  // by start time; equal starts keep the order they were added
    TweenLink link;
    std::function<void()> onComplete;
};

}  // namespace tt
