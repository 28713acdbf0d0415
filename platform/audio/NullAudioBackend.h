#pragma once
// A backend without a device: voices keep time by the game clock, so a clip ends once its
// length has passed in game time and pauses when game time does. Used headless, in tests and
// when no sound device opens.
#include <memory>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/VoicePool.h"

namespace tt {

class NullAudioBackend final : public AudioBackend {
public:
    /// For AudioSystem::SetBackendFactory (headless runs).
    static std::unique_ptr<AudioBackend> Make();

    const char* Name() const override { return "null"; }
    VoiceId CreateVoice() override;
    void DestroyVoice(VoiceId voice) override;
    void Play(VoiceId voice, const std::shared_ptr<AudioClip>& clip) override;
    void Stop(VoiceId voice) override;
    void Pause(VoiceId voice) override;
    void UnPause(VoiceId voice) override;
    void SetParams(VoiceId voice, const VoiceParams& params) override;
    bool IsPlaying(VoiceId voice) const override;
    float Time(VoiceId voice) const override;
    void PauseAll() override { held_ = true; }
    void ResumeAll() override { held_ = false; }
    void Advance(float gameDelta) override;

private:
    struct Voice {
        bool used = false;
        std::shared_ptr<AudioClip> clip;
        VoiceParams params;
        bool playing = false;
        bool paused = false;
        double time = 0.0;
    };
    Voice* Find(VoiceId voice) { return voices_.Find(voice); }
    const Voice* Find(VoiceId voice) const { return voices_.Find(voice); }

    VoicePool<Voice> voices_;
    bool held_ = false;
};

}  // namespace tt
