/*
 * Plays voices through OpenAL sources, lending a source to a voice only while it has something to
 * play. Play acquires one; Stop, DestroyVoice and, once a clip has ended, the per-frame Advance
 * return it to a spare list for reuse. Two flags keep a voice's own pause (paused) apart from the
 * app-wide hold (held), so ResumeAll restarts only what the hold stopped or delayed. The device is
 * made current before OpenAL is called.
 */
#include "platform/audio/OpenAlBackend.h"

#include <AL/al.h>

#include "platform/audio/AudioClip.h"
#include "platform/audio/OpenAlDevice.h"
#include "platform/core/Log.h"

namespace tt {

OpenAlBackend::OpenAlBackend(OpenAlDevice& device) : device_(device) {}

OpenAlBackend::~OpenAlBackend() {
    device_.MakeCurrent();
    // Releasing moves each source into the spares, so the loop after this one deletes them all.
    for (Voice& v : voices_)
        if (v.source) ReleaseSource(v);
    for (ALuint source : spareSources_) alDeleteSources(1, &source);
}

VoiceId OpenAlBackend::CreateVoice() { return voices_.Create(); }

void OpenAlBackend::DestroyVoice(VoiceId voice) {
    Voice* v = Find(voice);
    if (!v) return;
    // The source goes back first; giving up the voice alone would lose track of it.
    if (v->source) {
        device_.MakeCurrent();
        ReleaseSource(*v);
    }
    voices_.Release(voice);
}

void OpenAlBackend::Play(VoiceId voice, const std::shared_ptr<AudioClip>& clip) {
    Voice* v = Find(voice);
    if (!v) return;
    device_.MakeCurrent();
    v->paused = false;
    v->held = false;
    const ALuint buffer = clip && clip->loaded() ? device_.BufferFor(*clip) : 0;
    if (!buffer) {
        // A clip that cannot play still ends whatever the voice was playing before.
        if (v->source) ReleaseSource(*v);
        return;
    }
    if (!v->source) v->source = AcquireSource();
    // With no source to be had the sound is dropped, but the voice stays valid and a later Play
    // tries again.
    if (!v->source) return;
    // A buffer can only be swapped on a stopped source; stopping also makes Play a restart.
    alSourceStop(v->source);
    alSourceRewind(v->source);
    alSourcei(v->source, AL_BUFFER, static_cast<ALint>(buffer));
    // Replaced only after the source has let go of the old buffer, because OpenAL refuses to
    // delete a buffer that is attached to a source.
    v->clip = clip;
    Apply(*v);
    if (held_) {
        v->held = true;  // starts from the beginning on ResumeAll
        return;
    }
    alSourcePlay(v->source);
}

void OpenAlBackend::Stop(VoiceId voice) {
    Voice* v = Find(voice);
    if (!v) return;
    v->paused = false;
    v->held = false;
    if (v->source) {
        device_.MakeCurrent();
        ReleaseSource(*v);
    }
}

void OpenAlBackend::Pause(VoiceId voice) {
    Voice* v = Find(voice);
    if (!v || !v->source || v->paused) return;
    device_.MakeCurrent();
    // Turning held into paused makes ResumeAll pass this voice over, so it stays silent until its
    // own UnPause.
    if (v->held) {
        v->held = false;  // already paused on the device (or not yet started)
    } else if (SourceState(*v) == AL_PLAYING) {
        alSourcePause(v->source);
    } else {
        return;
    }
    v->paused = true;
}

void OpenAlBackend::UnPause(VoiceId voice) {
    Voice* v = Find(voice);
    if (!v || !v->paused) return;
    v->paused = false;
    // During an app-wide hold nothing may start, so the voice is marked for ResumeAll instead.
    if (held_) {
        v->held = true;
        return;
    }
    device_.MakeCurrent();
    // Continues a paused source from its position; one that was never started begins at the start.
    alSourcePlay(v->source);
}

void OpenAlBackend::SetParams(VoiceId voice, const VoiceParams& params) {
    Voice* v = Find(voice);
    if (!v) return;
    v->params = params;
    if (v->source) {
        device_.MakeCurrent();
        Apply(*v);
    }
}

bool OpenAlBackend::IsPlaying(VoiceId voice) const {
    const Voice* v = Find(voice);
    if (!v || !v->source || v->paused) return false;
    // A held source is paused or not yet started on the device, so its state alone would wrongly
    // say it is not playing.
    return v->held || SourceState(*v) == AL_PLAYING;
}

float OpenAlBackend::Time(VoiceId voice) const {
    const Voice* v = Find(voice);
    if (!v || !v->source) return 0.0f;
    device_.MakeCurrent();
    ALfloat seconds = 0.0f;
    alGetSourcef(v->source, AL_SEC_OFFSET, &seconds);
    return seconds;
}

void OpenAlBackend::PauseAll() {
    if (held_) return;
    held_ = true;
    device_.MakeCurrent();
    for (Voice& v : voices_) {
        // Only sources sounding right now are marked. One whose clip has just ended is left out,
        // otherwise ResumeAll would play it again from the beginning.
        if (!v.used || !v.source || v.paused || SourceState(v) != AL_PLAYING) continue;
        alSourcePause(v.source);
        v.held = true;
    }
}

void OpenAlBackend::ResumeAll() {
    if (!held_) return;
    held_ = false;
    device_.MakeCurrent();
    for (Voice& v : voices_) {
        if (!v.used || !v.held) continue;
        v.held = false;
        alSourcePlay(v.source);
    }
}

// The device keeps its own time, so the game delta is ignored and this only collects finished
// sources. Looping sources do not reach AL_STOPPED by themselves and keep theirs.
void OpenAlBackend::Advance(float) {
    device_.MakeCurrent();
    for (Voice& v : voices_)
        if (v.used && v.source && !v.paused && !v.held && SourceState(v) == AL_STOPPED)
            ReleaseSource(v);
}



int OpenAlBackend::SourceState(const Voice& v) const {
    device_.MakeCurrent();
    // Stays at stopped if the query fails, since OpenAL then leaves the variable alone.
    ALint state = AL_STOPPED;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    return state;
}

uint32_t OpenAlBackend::AcquireSource() {
    if (!spareSources_.empty()) {
        const ALuint source = spareSources_.back();
        spareSources_.pop_back();
        return source;
    }
    // Clears any older error, so the check below sees only the result of alGenSources.
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
        // Logged once per backend, or a busy scene would repeat the line for each dropped sound.
        if (!reportedNoSource_)
            log::Error("audio: {} has no free voice ({} in use); further sounds are dropped",
                       device_.name(), sourceCount_);
        reportedNoSource_ = true;
        return 0;
    }
    // Relative to the listener at zero distance, so positions do not affect the sound. Set once
    // here, it still holds when a spare is reused.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    // Counts sources created, spares included. The message above is reached only when the spares
    // are empty, so there the count equals those in use.
    ++sourceCount_;
    return source;
}

// Needs a nonzero source and the device already current. The clip is let go only after its buffer
// is detached.
void OpenAlBackend::ReleaseSource(Voice& v) {
    alSourceStop(v.source);
    // Detached, so the clip's buffer can be deleted while the source waits in the spares.
    alSourcei(v.source, AL_BUFFER, 0);
    spareSources_.push_back(v.source);
    v.source = 0;
    v.clip.reset();
    v.held = false;
}

// A reused source still carries the last voice's values, so Play calls this before starting it.
void OpenAlBackend::Apply(const Voice& v) {
    alSourcef(v.source, AL_GAIN, v.params.volume);
    alSourcef(v.source, AL_PITCH, v.params.pitch);
    alSourcei(v.source, AL_LOOPING, v.params.loop ? AL_TRUE : AL_FALSE);
}

}  // namespace tt
