/*
 * Picks a backend when the system is built, then forwards pause, resume and frame time to it. An
 * installed factory is asked first; if there is none, or it returns null, the default is used.
 */
#include "platform/audio/AudioSystem.h"

#include "platform/audio/NullAudioBackend.h"
#include "platform/audio/OpenAlBackend.h"
#include "platform/audio/OpenAlDevice.h"

namespace tt {
namespace {

AudioSystem::BackendFactory& FactorySlot() {
    static AudioSystem::BackendFactory factory;
    return factory;
}

std::unique_ptr<AudioBackend> DefaultBackend() {
    // Shared() logs the one info line when there is no device.
    if (OpenAlDevice* device = OpenAlDevice::Shared())
        return std::make_unique<OpenAlBackend>(*device);
    return NullAudioBackend::Make();
}

}  // namespace

AudioSystem::AudioSystem(Scene& scene) : scene_(scene) {
    if (const BackendFactory& factory = FactorySlot()) backend_ = factory();
    if (!backend_) backend_ = DefaultBackend();
}

AudioSystem::~AudioSystem() = default;

void AudioSystem::SetBackendFactory(BackendFactory factory) {
    FactorySlot() = std::move(factory);
}

void AudioSystem::Pause() {
    // Pauses do not nest: after two calls to Pause, one Resume lets the sound go on.
    if (paused_) return;
    paused_ = true;
    backend_->PauseAll();
}

void AudioSystem::Resume() {
    if (!paused_) return;
    paused_ = false;
    backend_->ResumeAll();
}

void AudioSystem::LateFrame() {
    // Passes scene time, which is what makes clips on the null backend follow the game clock.
    backend_->Advance(scene_.time().deltaTime);
}

}  // namespace tt
