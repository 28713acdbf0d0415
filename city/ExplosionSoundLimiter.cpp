#include "city/ExplosionSoundLimiter.h"

#include <algorithm>

#include "game/GameManager.h"

namespace tt {

namespace {

bool PlaySe(AudioSource& source) {
    if (GameManager* gm = GameManager::Instance()) return gm->PlaySe(&source);
    source.Play();
    return true;
}

}  // namespace

bool ExplosionSoundLimiter::Play(AudioSource& source, int maxSeNum) {
    // A sound whose explosion is gone would otherwise stop the walk below and let the list
    // grow past the limit for the rest of the run.
    std::erase_if(nowPlayAudioList, [](const Ref<AudioSource>& s) { return !s; });
    if (static_cast<int>(nowPlayAudioList.size()) < maxSeNum) {
        if (!PlaySe(source)) return false;
        nowPlayAudioList.push_back(&source);
        return true;
    }
    size_t quietest = 0;
    for (size_t i = 1; i < nowPlayAudioList.size(); ++i)
        if (nowPlayAudioList[i]->volume() < nowPlayAudioList[quietest]->volume()) quietest = i;
    const bool haveCandidate = !nowPlayAudioList.empty();
    if (haveCandidate && nowPlayAudioList[quietest]->volume() >= source.volume()) return false;
    if (!PlaySe(source)) return false;
    if (haveCandidate) {
        nowPlayAudioList[quietest]->Stop();
        nowPlayAudioList.erase(nowPlayAudioList.begin() + static_cast<std::ptrdiff_t>(quietest));
    }
    nowPlayAudioList.push_back(&source);
    return true;
}

void ExplosionSoundLimiter::Remove(const Ref<AudioSource>& source) {
    auto it = std::find(nowPlayAudioList.begin(), nowPlayAudioList.end(), source);
    if (it != nowPlayAudioList.end()) nowPlayAudioList.erase(it);
}

}  // namespace tt
