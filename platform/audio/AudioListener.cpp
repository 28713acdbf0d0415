/*
 * Holds one process-wide volume and passes each accepted change on to the OpenAL device code.
 */
#include "platform/audio/AudioListener.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/OpenAlDevice.h"
#include "platform/core/Log.h"

namespace tt {
namespace {

float& VolumeSlot() {
    static float volume = 1.0f;
    return volume;
}

}  // namespace

void AudioListener::SetVolume(float volume) {
    // Tested first because std::clamp would return NaN unchanged; the previous volume stays in
    // force.
    if (std::isnan(volume)) {
        log::Error("audio: listener volume NaN refused; it stays {}", VolumeSlot());
        return;
    }
    VolumeSlot() = std::clamp(volume, 0.0f, 1.0f);
    OpenAlDevice::SetListenerGainEverywhere(VolumeSlot());
}

float AudioListener::volume() {
    return VolumeSlot();
}

}  // namespace tt
