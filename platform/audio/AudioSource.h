#pragma once
// A sound emitter on a scene object: plays one clip at a volume and pitch, once or looping.
// Sounds are heard at the listener whatever the object's position.
#include <memory>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace tt {

class AudioSystem;

class AudioSource : public Component {
    TT_COMPONENT(AudioSource)
public:
    static constexpr float MIN_PITCH = 0.01f;
    static constexpr float MAX_PITCH = 3.0f;

    template <class V>
    void Fields(V& v) {
        v("clip", clip_);
        v("volume", volume_);
        v("pitch", pitch_);
        v("loop", loop_);
        v("playOnAwake", playOnAwake_);
    }

    /// Starts the clip from its beginning, restarting it when it already plays. Does nothing
    /// without a clip or while the source is not active and enabled.
    void Play();
    /// Ends playback and rewinds.
    void Stop();
    /// Holds the position: UnPause continues from it, Play starts over.
    void Pause();
    void UnPause();
    /// True from Play until the clip ends (never, when looping), Stop or Pause. Stays true
    /// while the whole app is paused.
    bool isPlaying() const;
    /// Playback position in seconds; 0 when not playing.
    float time() const;

    AudioClip* clip() const { return clip_.get(); }
    /// Stops what was playing.
    void SetClip(std::shared_ptr<AudioClip> clip);
    float volume() const { return volume_; }
    /// Clamped to 0..1; NaN is refused with an error line.
    void SetVolume(float volume);
    float pitch() const { return pitch_; }
    /// Playback speed (2 plays an octave up in half the time), clamped to MIN_PITCH..MAX_PITCH.
    void SetPitch(float pitch);
    bool loop() const { return loop_; }
    void SetLoop(bool loop);
    bool playOnAwake() const { return playOnAwake_; }
    /// Plays the clip each time the source becomes enabled.
    void SetPlayOnAwake(bool play) { playOnAwake_ = play; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    /// The backend holding voice_; only called once there is one.
    AudioBackend& Voices() const;
    VoiceParams Params() const { return {volume_, pitch_, loop_}; }
    void PushParams();

    Asset<AudioClip> clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    bool playOnAwake_ = true;
    AudioSystem* system_ = nullptr;  // the scene's, found on first play; it outlives the source
    VoiceId voice_ = 0;
};

}  // namespace tt
