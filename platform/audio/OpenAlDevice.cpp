/*
 * Opens OpenAL devices, each paired with one context, and keeps the listener gain and the clip
 * buffers that belong to them. The constructor adds each device to a process-wide list, so a
 * volume change can reach them all. OpenAL calls act on whichever context is current, so the
 * methods here call MakeCurrent before touching listener or buffer state. Buffers are made on
 * first use and stored on the clip itself, which may outlive the device.
 */
#include "platform/audio/OpenAlDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Log.h"

namespace tt {
namespace {

// A function-local static is built while the first device is being constructed, so it outlives the
// devices held in statics by Shared and Loopback, whose destructors still use this list.
std::vector<OpenAlDevice*>& OpenDevices() {
    static std::vector<OpenAlDevice*> devices;
    return devices;
}

OpenAlDevice*& CurrentDevice() {
    static OpenAlDevice* current = nullptr;
    return current;
}

ALCdevice* AsDevice(void* p) {
    return static_cast<ALCdevice*>(p);
}
ALCcontext* AsContext(void* p) {
    return static_cast<ALCcontext*>(p);
}

// A clip owns this object and with it the OpenAL buffer. The device holds the only strong
// reference to the flag behind `alive`, so an expired flag means `device` dangles and must not be
// touched.
struct BufferCopy final : AudioClip::DeviceCopy {
    BufferCopy(OpenAlDevice& d, std::weak_ptr<bool> a, ALuint b)
        : device(d), alive(std::move(a)), buffer(b) {}
    ~BufferCopy() override {
        if (alive.expired()) return;
        device.MakeCurrent();
        alDeleteBuffers(1, &buffer);
    }
    OpenAlDevice& device;
    std::weak_ptr<bool> alive;
    ALuint buffer;
};

}  // namespace

OpenAlDevice* OpenAlDevice::Shared() {
    // The static keeps a null result too, so a failed open is not tried again on later calls.
    static std::unique_ptr<OpenAlDevice> shared = Open("");
    return shared.get();
}

OpenAlDevice* OpenAlDevice::Loopback() {
    static std::unique_ptr<OpenAlDevice> loopback = []() -> std::unique_ptr<OpenAlDevice> {
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
            log::Info("audio: OpenAL has no loopback devices");
            return nullptr;
        }
        auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        // The entry point is looked up at run time and may be null, which takes the same path as a
        // device that would not open.
        ALCdevice* device = open ? open(nullptr) : nullptr;
        if (!device) {
            log::Info("audio: no OpenAL loopback device");
            return nullptr;
        }
        // A zero-terminated list of key and value pairs. The channel and sample type must match
        // the buffer Render fills: interleaved stereo floats.
        const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                     ALC_STEREO_SOFT,
                                     ALC_FORMAT_TYPE_SOFT,
                                     ALC_FLOAT_SOFT,
                                     ALC_FREQUENCY,
                                     LOOPBACK_RATE,
                                     0};
        ALCcontext* context = alcCreateContext(device, attributes);
        if (!context) {
            log::Info("audio: the OpenAL loopback device refuses stereo float at {} Hz",
                      LOOPBACK_RATE);
            // No OpenAlDevice owns the handle yet, so it has to be closed by hand here.
            alcCloseDevice(device);
            return nullptr;
        }
        return std::unique_ptr<OpenAlDevice>(new OpenAlDevice(device, context, "loopback", true));
    }();
    return loopback.get();
}

std::unique_ptr<OpenAlDevice> OpenAlDevice::Open(const std::string& name) {
    const std::string shown =
        name.empty() ? "the default sound device" : "sound device '" + name + "'";
    ALCdevice* device = alcOpenDevice(name.empty() ? nullptr : name.c_str());
    if (!device) {
        log::Info("audio: {} did not open; sounds play silently (null backend)", shown);
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context) {
        log::Info("audio: {} opened but gave no context; sounds play silently (null backend)",
                  shown);
        alcCloseDevice(device);
        return nullptr;
    }
    const ALCchar* deviceName = alcGetString(device, ALC_DEVICE_SPECIFIER);
    // The constructor is private, which puts it out of reach of std::make_unique.
    return std::unique_ptr<OpenAlDevice>(
        new OpenAlDevice(device, context, deviceName ? deviceName : name, false));
}

void OpenAlDevice::SetListenerGainEverywhere(float gain) {
    // Each device becomes current in turn and the last one stays so; other code must call
    // MakeCurrent before its own OpenAL calls.
    for (OpenAlDevice* device : OpenDevices()) device->SetListenerGain(gain);
}

OpenAlDevice::OpenAlDevice(void* device, void* context, std::string name, bool loopback)
    : device_(device), context_(context), name_(std::move(name)), loopback_(loopback) {
    OpenDevices().push_back(this);
    MakeCurrent();
    // Every voice is a 2D sound at the listener: no distance model to get in the way.
    alDistanceModel(AL_NONE);
    // A device opened after the volume was changed starts at the present volume.
    SetListenerGain(AudioListener::volume());
}

OpenAlDevice::~OpenAlDevice() {
    // Must come first: clips may still hold BufferCopy objects, and these now skip deleting
    // buffers.
    alive_.reset();
    auto& open = OpenDevices();
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
    if (CurrentDevice() == this) CurrentDevice() = nullptr;
    alcMakeContextCurrent(nullptr);
    // The context goes before its device, since OpenAL will not close a device that still has one.
    alcDestroyContext(AsContext(context_));
    alcCloseDevice(AsDevice(device_));
}

void OpenAlDevice::MakeCurrent() {
    if (CurrentDevice() == this) return;
    alcMakeContextCurrent(AsContext(context_));
    CurrentDevice() = this;
}

uint32_t OpenAlDevice::BufferFor(const AudioClip& clip) {
    if (auto* copy = static_cast<BufferCopy*>(clip.deviceCopy(this))) return copy->buffer;
    MakeCurrent();
    // OpenAL keeps the first error until it is read, so an old one is cleared here lest the check
    // below blame this clip.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    const auto bytes = static_cast<ALsizei>(clip.samples().size() * sizeof(int16_t));
    alBufferData(buffer, clip.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                 clip.samples().data(), bytes, clip.sampleRate());
    if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
        // Nothing is stored on the clip after a failure, so the next call tries again and logs
        // again.
        log::Error(
            "audio: clip '{}' could not be handed to {} (OpenAL error {:#x}); it stays silent",
            clip.path(), name_, error);
        if (alIsBuffer(buffer)) alDeleteBuffers(1, &buffer);
        return 0;
    }
    clip.SetDeviceCopy(this, std::make_unique<BufferCopy>(*this, alive_, buffer));
    return buffer;
}

std::vector<float> OpenAlDevice::Render(int frames) {
    // Two floats per frame: 441 frames give 882 zeros. A negative count is clamped before the
    // cast, and without a mix the zeros come back as silence.
    std::vector<float> out(static_cast<size_t>(std::max(frames, 0)) * 2, 0.0f);
    if (!loopback_ || frames <= 0) return out;
    static auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (render) render(AsDevice(device_), out.data(), frames);
    return out;
}

void OpenAlDevice::SetListenerGain(float gain) {
    MakeCurrent();
    alListenerf(AL_GAIN, gain);
}

}  // namespace tt
