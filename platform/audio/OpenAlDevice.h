#pragma once
// One OpenAL Soft device and its context. The sound card is opened once per process and kept;
// a loopback device mixes only when asked, into memory (tests, offline checks).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tt {

class AudioClip;

class OpenAlDevice {
public:
    static constexpr int LOOPBACK_RATE = 44100;

    /// The process's sound device, opened on the first call; null (one info line) when none
    /// opens.
    static OpenAlDevice* Shared();
    /// The process's loopback device (stereo float at LOOPBACK_RATE), made on the first call;
    /// null when OpenAL lacks ALC_SOFT_loopback.
    static OpenAlDevice* Loopback();
    /// Opens the named output device (empty: the default one); null with one info line when
    /// it cannot.
    static std::unique_ptr<OpenAlDevice> Open(const std::string& name);
    /// Gives every open device's listener this gain.
    static void SetListenerGainEverywhere(float gain);

    ~OpenAlDevice();
    OpenAlDevice(const OpenAlDevice&) = delete;
    OpenAlDevice& operator=(const OpenAlDevice&) = delete;

    const std::string& name() const { return name_; }
    bool isLoopback() const { return loopback_; }

    /// Points OpenAL calls at this device's context.
    void MakeCurrent();
    /// This device's buffer holding `clip`'s samples, made on first use; 0 (one error line)
    /// when it cannot be made.
    uint32_t BufferFor(const AudioClip& clip);
    /// Mixes the next `frames` stereo frames (two floats each). Loopback devices only.
    std::vector<float> Render(int frames);

private:
    OpenAlDevice(void* device, void* context, std::string name, bool loopback);
    void SetListenerGain(float gain);

    void* device_;   // ALCdevice*
    void* context_;  // ALCcontext*
    std::string name_;
    bool loopback_;
    std::shared_ptr<bool> alive_ =
        std::make_shared<bool>(true);  // buffers outliving us skip deletion
};

}  // namespace tt
