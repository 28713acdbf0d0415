#pragma once
// The block-hit sounds of one game world: a shotgun volley releases many blocks in one step,
// and only the first few of them are heard. A per-world service, so each world starts empty.
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Scene.h"

namespace tt {

class BlockHitSoundLimiter final : public SceneSystem {
public:
    static constexpr int ORDER = 161;
    /// Hit sounds heard at once; a source already sounding restarts and counts once.
    static constexpr size_t MAX_SOUNDS = 3;

    explicit BlockHitSoundLimiter(Scene&) {}

    /// Plays `source` unless MAX_SOUNDS other hit sounds still play. True when it plays.
    bool Play(AudioSource& source);

private:
    std::vector<Ref<AudioSource>> playing_;
};

}  // namespace tt
