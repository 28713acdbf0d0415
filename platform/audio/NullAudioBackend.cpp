/*
 * Simulates playback without sound: each voice adds up game time multiplied by its pitch until the
 * clip's length is reached. The other calls set flags, parameters or a start position, and Advance
 * alone moves time forward. A backend-wide hold makes Advance return early and leaves the voices'
 * own flags untouched.
 */
#include "platform/audio/NullAudioBackend.h"

#include <cmath>

#include "platform/audio/AudioClip.h"

namespace tt {

std::unique_ptr<AudioBackend> NullAudioBackend::Make() {
    return std::make_unique<NullAudioBackend>();
}

VoiceId NullAudioBackend::CreateVoice() { return voices_.Create(); }

void NullAudioBackend::DestroyVoice(VoiceId voice) { voices_.Release(voice); }

void NullAudioBackend::Play(VoiceId voice, const std::shared_ptr<AudioClip>& clip) {
    Voice* v = Find(voice);
    if (!v) return;
    v->clip = clip;
    v->time = 0.0;
    v->paused = false;
    // A null or silent clip never counts as playing, so Advance can rely on a clip with a length
    // above zero.
    v->playing = clip && clip->loaded();
}

void NullAudioBackend::Stop(VoiceId voice) {
    if (Voice* v = Find(voice)) {
        v->playing = false;
        v->paused = false;
        v->time = 0.0;
    }
}

void NullAudioBackend::Pause(VoiceId voice) {
    if (Voice* v = Find(voice); v && v->playing) v->paused = true;
}

void NullAudioBackend::UnPause(VoiceId voice) {
    if (Voice* v = Find(voice)) v->paused = false;
}

void NullAudioBackend::SetParams(VoiceId voice, const VoiceParams& params) {
    if (Voice* v = Find(voice)) v->params = params;
}

bool NullAudioBackend::IsPlaying(VoiceId voice) const {
    const Voice* v = Find(voice);
    return v && v->playing && !v->paused;
}

float NullAudioBackend::Time(VoiceId voice) const {
    const Voice* v = Find(voice);
    // A paused voice still has playing set, so its held position is reported.
    return v && v->playing ? static_cast<float>(v->time) : 0.0f;
}

void NullAudioBackend::Advance(float gameDelta) {
    // Written as a negation so that NaN is turned away along with zero and negative steps.
    if (held_ || !(gameDelta > 0.0f)) return;
    for (Voice& v : voices_) {
        if (!v.playing || v.paused) continue;
        const double length = v.clip->length();
        v.time += static_cast<double>(gameDelta) * v.params.pitch;
        if (v.time < length) continue;
        if (v.params.loop) {
            // Keeps the overshoot: a 1 s clip at 0.75 s, moved on by 0.5 s, wraps to 0.25 s. Steps
            // longer than the clip work too.
            v.time = std::fmod(v.time, length);
        } else {
            v.playing = false;
            v.time = 0.0;
        }
    }
}



}  // namespace tt
