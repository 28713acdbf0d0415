/*
 * Builds clips of interleaved 16-bit samples, either decoded from a sound file or taken from
 * memory. Both factories create the clip first and fill in samples, channel count and rate
 * together once every check has passed, so a failed clip keeps its path, an empty sample list and
 * the default format. Devices attach their own copies to a clip later, keyed by device address;
 * that list is mutable, so it can change on a const clip.
 */
#include "platform/audio/AudioClip.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/core/Log.h"

namespace tt {
namespace {

std::string& AssetRootSlot() {
    static std::string root = "assets";
    return root;
}

// Counted in frames, not values: a stereo chunk holds 8192 floats.
constexpr sf_count_t CHUNK_FRAMES = 4096;

int16_t ToPcm16(float sample) {
    // std::clamp would let NaN through, and converting it to an integer has no useful result.
    // Otherwise 1.0 gives 32767, -1.0 gives -32767, and 2.0 is cut to 32767.
    if (std::isnan(sample)) return 0;
    return static_cast<int16_t>(std::lrint(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
}

struct SndFileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

}  // namespace

void AudioClip::SetAssetRoot(std::string folder) {
    AssetRootSlot() = std::move(folder);
}

const std::string& AudioClip::assetRoot() {
    return AssetRootSlot();
}

std::shared_ptr<AudioClip> AudioClip::LoadAsset(const std::string& path) {
    std::shared_ptr<AudioClip> clip(new AudioClip(path));
    const std::filesystem::path file = std::filesystem::path(assetRoot()) / path;
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(file, ec)) {
        log::Error("audio: clip '{}' not found (looked for {}); it stays silent", path,
                   file.string());
        return clip;
    }

    // libsndfile wants the format field zeroed before a file is opened for reading.
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndFileCloser> in(sf_open(file.c_str(), SFM_READ, &info));
    if (!in) {
        // There is no handle after a failed open, so the null argument asks for the library's last
        // general error.
        log::Error("audio: clip '{}' cannot be decoded ({}); it stays silent", path,
                   sf_strerror(nullptr));
        return clip;
    }
    if (info.channels < 1 || info.channels > 2 || info.samplerate <= 0) {
        log::Error(
            "audio: clip '{}' has {} channels at {} Hz (mono or stereo only); it stays silent",
            path, info.channels, info.samplerate);
        return clip;
    }

    // Read in chunks rather than trusting the header's frame count: a damaged header must not
    // make us allocate what the file does not hold. Floats, because libsndfile reads float
    // files as shorts without scaling them.
    std::vector<int16_t> samples;
    std::vector<float> chunk(static_cast<size_t>(CHUNK_FRAMES * info.channels));
    // Reads return frames, so the value count is frames times channels. A stereo file of 5000
    // frames arrives as 4096 and then 904, adding 8192 and 1808 samples. A result of 0 ends the
    // loop for both end of file and failure; sf_error below tells them apart.
    for (;;) {
        const sf_count_t got = sf_readf_float(in.get(), chunk.data(), CHUNK_FRAMES);
        if (got <= 0) break;
        const auto count = static_cast<size_t>(got * info.channels);
        for (size_t i = 0; i < count; ++i) samples.push_back(ToPcm16(chunk[i]));
    }
    // An error partway discards what was already decoded, so a clip is never cut short without
    // notice.
    if (sf_error(in.get()) != SF_ERR_NO_ERROR) {
        log::Error("audio: clip '{}' is damaged ({}); it stays silent", path,
                   sf_strerror(in.get()));
        return clip;
    }
    if (samples.empty()) {
        log::Error("audio: clip '{}' holds no samples; it stays silent", path);
        return clip;
    }
    clip->samples_ = std::move(samples);
    clip->channels_ = info.channels;
    clip->sampleRate_ = info.samplerate;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<int16_t> samples,
                                                  int channels, int sampleRate) {
    std::shared_ptr<AudioClip> clip(new AudioClip(std::move(name)));
    // The channel test comes before the remainder, which would otherwise divide by zero. Samples
    // must form whole frames: 5 samples in 2 channels are refused.
    if (samples.empty() || channels < 1 || channels > 2 || sampleRate <= 0 ||
        samples.size() % static_cast<size_t>(channels) != 0) {
        // Prints path_ because name has already been moved from.
        log::Error(
            "audio: clip '{}': {} samples, {} channels at {} Hz is not a sound; it stays silent",
            clip->path_, samples.size(), channels, sampleRate);
        return clip;
    }
    clip->samples_ = std::move(samples);
    clip->channels_ = channels;
    clip->sampleRate_ = sampleRate;
    return clip;
}

float AudioClip::length() const {
    // A silent clip keeps the default rate of 44100, so this gives 0 rather than dividing by zero.
    return static_cast<float>(static_cast<double>(frames()) / sampleRate_);
}

AudioClip::DeviceCopy* AudioClip::deviceCopy(const void* device) const {
    // The device pointer serves only as a key and is never dereferenced.
    for (const auto& [owner, copy] : deviceCopies_)
        if (owner == device) return copy.get();
    return nullptr;
}

void AudioClip::SetDeviceCopy(const void* device, std::unique_ptr<DeviceCopy> copy) const {
    for (auto& [owner, existing] : deviceCopies_) {
        if (owner == device) {
            // Replacing the entry destroys the previous copy and keeps one per device.
            existing = std::move(copy);
            return;
        }
    }
    deviceCopies_.emplace_back(device, std::move(copy));
}

}  // namespace tt
