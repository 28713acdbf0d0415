#pragma once
// Clips, sound files and a scene whose audio runs on a chosen backend, for the audio tests.
#include <sndfile.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/audio/OpenAlBackend.h"
#include "platform/audio/OpenAlDevice.h"
#include "platform/core/Scene.h"

namespace tt::test {

constexpr float FRAME = 1.0f / 60.0f;
constexpr int RATE = 44100;

/// A sine tone of `seconds` at `amplitude` (0..1 of full scale).
inline std::vector<float> Tone(float seconds, int channels = 1, float amplitude = 0.5f,
                               float hz = 440.0f, int rate = RATE) {
    const auto frames = static_cast<size_t>(std::lround(seconds * static_cast<float>(rate)));
    std::vector<float> out(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
                amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz *
                                                        static_cast<double>(i) / rate));
    return out;
}

inline std::shared_ptr<AudioClip> ToneClip(float seconds, float amplitude = 0.5f) {
    std::vector<int16_t> pcm;
    for (float s : Tone(seconds, 1, amplitude))
        pcm.push_back(static_cast<int16_t>(std::lround(s * 32767.0f)));
    return AudioClip::FromSamples("tone", std::move(pcm), 1, RATE);
}

/// Writes `samples` (interleaved) through libsndfile; `format` is an SF_FORMAT_* pair.
inline bool WriteSoundFile(const std::filesystem::path& path, int format,
                           const std::vector<float>& samples, int channels, int rate = RATE) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* out = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!out) return false;
    const sf_count_t frames = static_cast<sf_count_t>(samples.size()) / channels;
    const bool ok = sf_writef_float(out, samples.data(), frames) == frames;
    sf_close(out);
    return ok;
}

/// A fresh folder under the system's temporary one, removed with the object.
struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tt-audio-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

enum class Backend { Null, Loopback };

inline const char* BackendName(Backend b) {
    return b == Backend::Null ? "Null" : "Loopback";
}

/// A scene whose sources play on `backend`. The loopback device only mixes when asked, so
/// each frame also renders that frame's samples: both backends then keep the same clock.
class AudioScene {
public:
    explicit AudioScene(Backend backend) : backend_(backend) {
        AudioListener::SetVolume(1.0f);
        if (backend == Backend::Loopback) {
            device_ = OpenAlDevice::Loopback();
            OpenAlDevice* device = device_;
            AudioSystem::SetBackendFactory([device]() -> std::unique_ptr<AudioBackend> {
                return std::make_unique<OpenAlBackend>(*device);
            });
        } else {
            AudioSystem::SetBackendFactory(&NullAudioBackend::Make);
        }
    }
    ~AudioScene() {
        AudioSystem::SetBackendFactory({});
        AudioListener::SetVolume(1.0f);
    }
    AudioScene(const AudioScene&) = delete;
    AudioScene& operator=(const AudioScene&) = delete;

    Scene scene;

    /// Null when the loopback device would not open.
    bool ready() const { return backend_ == Backend::Null || device_; }
    OpenAlDevice* device() const { return device_; }
    AudioSystem& system() { return scene.System<AudioSystem>(); }

    /// A source on a new object, not playing on enable, holding `clip`.
    AudioSource* Source(std::shared_ptr<AudioClip> clip, const std::string& name = "Sound") {
        auto source = std::make_unique<AudioSource>();
        source->SetPlayOnAwake(false);
        source->SetClip(std::move(clip));
        return static_cast<AudioSource*>(
            scene.CreateObject(name)->AttachComponent(std::move(source)));
    }

    /// Runs frames of 1/60 s for `seconds`, mixing them on the loopback device.
    void Run(float seconds) {
        for (long i = std::lround(seconds / FRAME); i > 0; --i) {
            scene.Frame(FRAME);
            if (device_) device_->Render(RATE / 60);
        }
    }

private:
    Backend backend_;
    OpenAlDevice* device_ = nullptr;
};

/// Largest absolute sample.
inline float Peak(const std::vector<float>& mix) {
    float peak = 0.0f;
    for (float s : mix) peak = std::max(peak, std::fabs(s));
    return peak;
}

}  // namespace tt::test
