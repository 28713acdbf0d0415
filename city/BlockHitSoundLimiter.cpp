#include "city/BlockHitSoundLimiter.h"

#include <algorithm>

#include "game/GameManager.h"

namespace tt {

bool BlockHitSoundLimiter::Play(AudioSource& source) {
    std::erase_if(playing_, [](const Ref<AudioSource>& s) { return !s || !s->isPlaying(); });
    const bool counted = std::find(playing_.begin(), playing_.end(), &source) != playing_.end();
    // New sounds are refused rather than cutting the first hits short: those carry the volley.
    if (!counted && playing_.size() >= MAX_SOUNDS) return false;
    GameManager* gm = GameManager::Instance();
    if (gm) {
        if (!gm->PlaySe(&source)) return false;
    } else {
        source.Play();
    }
    if (!counted) playing_.push_back(&source);
    return true;
}

}  // namespace tt
