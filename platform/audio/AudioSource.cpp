/*
 * Drives one backend voice from a component's clip, volume, pitch and loop fields. The voice is
 * created by the first Play that passes its checks and reused until OnDestroy, so the other
 * methods take voice 0 to mean there is nothing to act on. Setters store a cleaned value and push
 * the whole parameter set to the voice if there is one. Enabling may start the clip, and disabling
 * stops it.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/data/ComponentRegistry.h"

namespace tt {

TT_REGISTER_COMPONENT(AudioSource);

namespace {

// Data files and callers may hand in anything; sources only ever hold playable values.
float SanitizedVolume(float volume, float fallback, const GameObject* go) {
    if (std::isnan(volume)) {
        log::Error("audio: '{}': volume NaN refused; using {}", go ? go->name : "", fallback);
        return fallback;
    }
    return std::clamp(volume, 0.0f, 1.0f);
}

float SanitizedPitch(float pitch, float fallback, const GameObject* go) {
    if (std::isnan(pitch)) {
        log::Error("audio: '{}': pitch NaN refused; using {}", go ? go->name : "", fallback);
        return fallback;
    }
    return std::clamp(pitch, AudioSource::MIN_PITCH, AudioSource::MAX_PITCH);
}

}  // namespace

void AudioSource::Play() {
    if (!clip_ || !isActiveAndEnabled()) return;
    if (!voice_) {
        // system_ is set before voice_ can become nonzero, which is what lets Voices() dereference
        // it whenever a voice exists.
        if (!system_) system_ = &scene()->System<AudioSystem>();
        voice_ = system_->backend().CreateVoice();
        // The backend had no voice to give: this sound is dropped, and the next Play asks again.
        if (!voice_) return;
    }
    AudioBackend& backend = system_->backend();
    // Sent before starting, since changes made while there was no voice have not reached the
    // backend.
    backend.SetParams(voice_, Params());
    backend.Play(voice_, clip_.ptr);
}

void AudioSource::Stop() {
    if (voice_) Voices().Stop(voice_);
}

void AudioSource::Pause() {
    if (voice_) Voices().Pause(voice_);
}

void AudioSource::UnPause() {
    if (voice_ && isActiveAndEnabled()) Voices().UnPause(voice_);
}

bool AudioSource::isPlaying() const {
    return voice_ && Voices().IsPlaying(voice_);
}

float AudioSource::time() const {
    return voice_ ? Voices().Time(voice_) : 0.0f;
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    Stop();
    // The path is read before the move on the next line empties the pointer. The new clip waits
    // for a Play.
    clip_.path = clip ? clip->path() : std::string();
    clip_.ptr = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    // The current value is the fallback, so NaN changes nothing.
    volume_ = SanitizedVolume(volume, volume_, gameObject());
    PushParams();
}

void AudioSource::SetPitch(float pitch) {
    pitch_ = SanitizedPitch(pitch, pitch_, gameObject());
    PushParams();
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    PushParams();
}

// Falls back to 1 because the field itself may be the NaN. A loaded pitch of 0 becomes 0.01, and
// one of 5 becomes 3.
void AudioSource::Awake() {
    // Loaded fields bypass the setters.
    volume_ = SanitizedVolume(volume_, 1.0f, gameObject());
    pitch_ = SanitizedPitch(pitch_, 1.0f, gameObject());
}

void AudioSource::OnEnable() {
    if (playOnAwake_) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    if (voice_) Voices().DestroyVoice(voice_);
    // Cleared so that later calls do not reach a destroyed voice.
    voice_ = 0;
}

AudioBackend& AudioSource::Voices() const {
    return system_->backend();
}

void AudioSource::PushParams() {
    if (voice_) Voices().SetParams(voice_, Params());
}

}  // namespace tt
