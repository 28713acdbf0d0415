#pragma once
// The scene's sound output: owns the backend its sources' voices live on, keeps the null
// backend's clock with game time, and holds every sound while the app is in the background.
#include <functional>
#include <memory>

#include "platform/audio/AudioBackend.h"
#include "platform/core/Scene.h"

namespace tt {

class AudioSystem final : public SceneSystem {
public:
    static constexpr int ORDER = 400;
    using BackendFactory = std::function<std::unique_ptr<AudioBackend>()>;

    explicit AudioSystem(Scene& scene);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    /// Chooses the backend of systems made from now on (headless runs pass
    /// NullAudioBackend::Make, tests a loopback device). Empty restores the default: the
    /// process's sound device, or the null backend when it does not open.
    static void SetBackendFactory(BackendFactory factory);

    AudioBackend& backend() { return *backend_; }

    /// App sent to the background / brought back. Sources paused one by one stay paused.
    void Pause();
    void Resume();
    bool paused() const { return paused_; }

    void LateFrame() override;

private:
    Scene& scene_;
    std::unique_ptr<AudioBackend> backend_;
    bool paused_ = false;
};

}  // namespace tt
