#pragma once
// Voices on an OpenAL Soft device. A voice takes an OpenAL source only while it plays, so the
// device's source limit bounds the sounds heard at once, not the sources that exist.
#include <memory>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/VoicePool.h"

namespace tt {

class OpenAlDevice;

class OpenAlBackend final : public AudioBackend {
public:
    explicit OpenAlBackend(OpenAlDevice& device);
    ~OpenAlBackend() override;
    OpenAlBackend(const OpenAlBackend&) = delete;
    OpenAlBackend& operator=(const OpenAlBackend&) = delete;

    const char* Name() const override { return "OpenAL"; }
    VoiceId CreateVoice() override;
    void DestroyVoice(VoiceId voice) override;
    void Play(VoiceId voice, const std::shared_ptr<AudioClip>& clip) override;
    void Stop(VoiceId voice) override;
    void Pause(VoiceId voice) override;
    void UnPause(VoiceId voice) override;
    void SetParams(VoiceId voice, const VoiceParams& params) override;
    bool IsPlaying(VoiceId voice) const override;
    float Time(VoiceId voice) const override;
    void PauseAll() override;
    void ResumeAll() override;
    /// Hands the sources of finished voices back; the device keeps its own time.
    void Advance(float gameDelta) override;

    /// OpenAL sources this backend holds (playing, paused or spare).
    size_t sourceCount() const { return sourceCount_; }

private:
    struct Voice {
        bool used = false;
        uint32_t source = 0;  // 0 while silent
        std::shared_ptr<AudioClip> clip;
        VoiceParams params;
        bool paused = false;  // by Pause
        bool held = false;    // by PauseAll
    };
    Voice* Find(VoiceId voice) { return voices_.Find(voice); }
    const Voice* Find(VoiceId voice) const { return voices_.Find(voice); }
    int SourceState(const Voice& v) const;
    uint32_t AcquireSource();
    void ReleaseSource(Voice& v);
    void Apply(const Voice& v);

    OpenAlDevice& device_;
    VoicePool<Voice> voices_;
    std::vector<uint32_t> spareSources_;
    size_t sourceCount_ = 0;
    bool held_ = false;
    bool reportedNoSource_ = false;
};

}  // namespace tt
