#pragma once
// What the audio system asks of a sound output: voices that play clips, report their state
// and position, and can all be held at once while the app is in the background.
#include <cstdint>
#include <memory>

namespace tt {

class AudioClip;

/// A backend's voice; 0 is none.
using VoiceId = uint32_t;

struct VoiceParams {
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual const char* Name() const = 0;

    /// A new stopped voice, or 0 when the backend can make no more.
    virtual VoiceId CreateVoice() = 0;
    virtual void DestroyVoice(VoiceId voice) = 0;

    /// Starts `clip` from its beginning, restarting it when it already plays. A clip without
    /// samples plays nothing.
    virtual void Play(VoiceId voice, const std::shared_ptr<AudioClip>& clip) = 0;
    /// Ends playback and rewinds.
    virtual void Stop(VoiceId voice) = 0;
    /// Holds the position; UnPause continues from it.
    virtual void Pause(VoiceId voice) = 0;
    virtual void UnPause(VoiceId voice) = 0;
    virtual void SetParams(VoiceId voice, const VoiceParams& params) = 0;

    /// True from Play until the clip has ended or been stopped or paused; a voice held by
    /// PauseAll still counts as playing.
    virtual bool IsPlaying(VoiceId voice) const = 0;
    /// Playback position in the clip, in seconds; 0 when stopped.
    virtual float Time(VoiceId voice) const = 0;

    /// Holds every playing voice (the app went to the background); ResumeAll lets them go on.
    /// Voices started while held start held.
    virtual void PauseAll() = 0;
    virtual void ResumeAll() = 0;

    /// Once a frame, with the game time that passed.
    virtual void Advance(float gameDelta) = 0;
};

}  // namespace tt
