#pragma once
// Decoded sound data, shared by every source that plays it.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tt {

class AudioClip {
public:
    /// A sound device's own copy of the samples (an OpenAL buffer), made on first play there
    /// and freed with the clip.
    struct DeviceCopy {
        virtual ~DeviceCopy() = default;
    };

    /// Folder that LoadAsset paths are relative to.
    static void SetAssetRoot(std::string folder);
    static const std::string& assetRoot();

    /// The clip at `path` under the asset root (WAV, OGG or anything else libsndfile reads,
    /// mono or stereo). When the file is missing or cannot be decoded: one error line naming
    /// it and a silent clip, so callers never need to check.
    static std::shared_ptr<AudioClip> LoadAsset(const std::string& path);
    /// A clip from 16-bit samples, interleaved when `channels` is 2. Bad arguments give a
    /// silent clip and an error line.
    static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<int16_t> samples,
                                                  int channels, int sampleRate);

    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& path() const { return path_; }
    /// False for the silent stand-in of a clip that could not be loaded.
    bool loaded() const { return !samples_.empty(); }
    int channels() const { return channels_; }
    int sampleRate() const { return sampleRate_; }
    int64_t frames() const {
        return channels_ ? static_cast<int64_t>(samples_.size()) / channels_ : 0;
    }
    /// Seconds.
    float length() const;
    const std::vector<int16_t>& samples() const { return samples_; }

    DeviceCopy* deviceCopy(const void* device) const;
    void SetDeviceCopy(const void* device, std::unique_ptr<DeviceCopy> copy) const;

private:
    explicit AudioClip(std::string path) : path_(std::move(path)) {}

    std::string path_;
    std::vector<int16_t> samples_;
    int channels_ = 1;
    int sampleRate_ = 44100;
    mutable std::vector<std::pair<const void*, std::unique_ptr<DeviceCopy>>> deviceCopies_;
};

}  // namespace tt
