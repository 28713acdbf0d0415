#pragma once
// The explosion sounds of one game world that count against the limit, shared by every
// explosion in it. A per-world service, so each world starts empty and no handle outlives it.
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Scene.h"

namespace tt {

class ExplosionSoundLimiter final : public SceneSystem {
public:
    static constexpr int ORDER = 160;

    explicit ExplosionSoundLimiter(Scene&) {}

    std::vector<Ref<AudioSource>> nowPlayAudioList;

    /// Plays `source` unless `maxSeNum` sounds already count and none of them is quieter;
    /// a quieter counted sound is stopped in its favour. True when it plays.
    bool Play(AudioSource& source, int maxSeNum);
    /// `source` stops counting (it may keep playing).
    void Remove(const Ref<AudioSource>& source);
};

}  // namespace tt
