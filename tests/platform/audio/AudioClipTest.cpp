/*
 * Checks how sound files and raw samples become clips, and that the game's own sounds are fit to
 * play. Test files are written into a temporary folder and loaded by a name relative to the asset
 * root. That root is static state shared by all clips, so whoever changes it saves the old value
 * and puts it back. The captured log is the second half of most checks: good clips leave it empty,
 * and bad input gives a clip that is not loaded plus one error line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "AudioTestSupport.h"
#include "platform/core/Log.h"

namespace tt::test {
namespace {

// Largest distance from zero, 0 for a clip without samples. Samples are widened to int before abs
// because -32768 has no positive counterpart in 16 bits; the result can thus be 32768.
int PeakPcm(const AudioClip& clip) {
    int peak = 0;
    for (int16_t s : clip.samples()) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

class AudioClipTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The old root is read before it is replaced, so TearDown can put it back. gtest runs
        // TearDown even after a failed ASSERT in the test body, and before the temporary folder is
        // deleted.
        oldRoot_ = AudioClip::assetRoot();
        AudioClip::SetAssetRoot(folder.path.string());
    }
    void TearDown() override { AudioClip::SetAssetRoot(oldRoot_); }

    // Writes the string by its length, so zero bytes inside it reach the file.
    void WriteBytes(const std::string& name, const std::string& bytes) {
        std::ofstream(folder.path / name, std::ios::binary) << bytes;
    }

    TempFolder folder;
    log::ScopedLogCapture logs;

private:
    std::string oldRoot_;
};

TEST_F(AudioClipTest, DecodesTheFormatsTheGameShips) {
    struct Case {
        const char* name;
        int format;
        int channels;
        int rate;
    };
    for (Case c : {Case{"pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100},
                   Case{"float_stereo.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000},
                   Case{"vorbis.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 22050},
                   Case{"vorbis_stereo.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 44100}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directories(folder.path / "sounds");
        // A quarter second of a 440 Hz tone at half of full scale, made at the file's own rate and
        // channel count so that length and peak should come out alike for each format.
        ASSERT_TRUE(WriteSoundFile(folder.path / "sounds" / c.name, c.format,
                                   Tone(0.25f, c.channels, 0.5f, 440.0f, c.rate), c.channels,
                                   c.rate));
        auto clip = AudioClip::LoadAsset(std::string("sounds/") + c.name);
        ASSERT_TRUE(clip->loaded());
        EXPECT_EQ(clip->path(), std::string("sounds/") + c.name);
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->sampleRate(), c.rate);
        EXPECT_NEAR(clip->length(), 0.25f, 0.005f);
        // Half of full scale whatever the file's sample type: float files must be scaled.
        EXPECT_NEAR(PeakPcm(*clip), 16384, 1200);
    }
    EXPECT_TRUE(logs.lines().empty());
}

TEST_F(AudioClipTest, BadFilesGiveSilenceAndOneErrorLineNamingThem) {
    WriteBytes("empty.wav", "");
    WriteBytes("text.wav", "this is a text file, not a sound");
    // The explicit length 10 is needed because the literal contains zero bytes and would otherwise
    // end after "OggS". What remains is just the beginning of an Ogg page.
    WriteBytes("truncated.ogg", std::string("OggS\0\2\0\0\0\0", 10));
    // A valid header with no samples behind it: the file can be opened, but there is nothing to
    // play.
    ASSERT_TRUE(
        WriteSoundFile(folder.path / "silent_header.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, {}, 1));
    // A proper sound file with six channels, where a clip takes one or two.
    ASSERT_TRUE(WriteSoundFile(folder.path / "six.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                               Tone(0.1f, 6), 6));
    std::filesystem::create_directories(folder.path / "folder.wav");
    for (const char* name : {"missing.wav", "empty.wav", "text.wav", "truncated.ogg",
                             "silent_header.wav", "six.wav", "folder.wav", ""}) {
        SCOPED_TRACE(name);
        // The loop shares the fixture's capture, so it is emptied for each name to keep the counts
        // separate.
        logs.Clear();
        auto clip = AudioClip::LoadAsset(name);
        ASSERT_NE(clip, nullptr) << "callers get a silent clip, never null";
        EXPECT_FALSE(clip->loaded());
        EXPECT_EQ(clip->length(), 0.0f);
        EXPECT_EQ(logs.Count(log::Level::Error), 1);
        EXPECT_EQ(logs.Count(log::Level::Error, std::string("'") + name + "'"), 1);
    }
}

TEST_F(AudioClipTest, SamplesMustMakeASound) {
    struct Case {
        size_t samples;
        int channels;
        int rate;
        bool loaded;
    };
    // Samples must divide evenly among the channels: 100 in stereo make 50 frames, while 101 leave
    // half a frame and are refused. The other refused cases are three channels, no channels, a
    // rate of zero and no samples.
    for (Case c : {Case{100, 1, 44100, true}, Case{100, 2, 44100, true}, Case{101, 2, 44100, false},
                   Case{100, 3, 44100, false}, Case{100, 0, 44100, false}, Case{100, 1, 0, false},
                   Case{0, 1, 44100, false}}) {
        logs.Clear();
        auto clip = AudioClip::FromSamples("made", std::vector<int16_t>(c.samples, 100), c.channels,
                                           c.rate);
        EXPECT_EQ(clip->loaded(), c.loaded)
            << c.samples << " samples, " << c.channels << " channels, " << c.rate << " Hz";
        EXPECT_EQ(logs.Count(log::Level::Error, "'made'"), c.loaded ? 0 : 1);
    }
}

// The placeholder sounds the game ships: decodable, in the house format, audible, unclipped.
TEST(GameSoundsTest, EveryPlaceholderSoundLoadsAudibleAndUnclipped) {
    log::ScopedLogCapture logs;
    const std::string root = AudioClip::assetRoot();
    AudioClip::SetAssetRoot(TT_ASSET_DIR);
    for (const char* name : {"fire", "blast_small", "blast_medium", "blast_large", "block_hit",
                             "coin", "ufo_hum", "clear_jingle", "button_click"}) {
        SCOPED_TRACE(name);
        auto clip = AudioClip::LoadAsset(std::string("sounds/") + name + ".wav");
        ASSERT_TRUE(clip->loaded());
        EXPECT_EQ(clip->channels(), 1);
        EXPECT_EQ(clip->sampleRate(), 44100);
        EXPECT_GT(clip->length(), 0.02f);
        EXPECT_LT(clip->length(), 3.0f);
        // The bound is 4095, an eighth of full scale or about 18 dB below it.
        EXPECT_GT(PeakPcm(*clip), 32767 / 8) << "too quiet to hear over the rest";
        // A peak that reaches the end of the 16-bit range counts as clipped; -32768 is caught too,
        // since PeakPcm returns 32768 for it.
        EXPECT_LT(PeakPcm(*clip), 32767) << "clipped";
    }
    AudioClip::SetAssetRoot(root);
    EXPECT_TRUE(logs.lines().empty());
}

TEST(GameSoundsTest, LoopingHumJoinsWithoutAClick) {
    const std::string root = AudioClip::assetRoot();
    AudioClip::SetAssetRoot(TT_ASSET_DIR);
    auto clip = AudioClip::LoadAsset("sounds/ufo_hum.wav");
    // The root is put back before the first ASSERT, which could leave the test early.
    AudioClip::SetAssetRoot(root);
    ASSERT_TRUE(clip->loaded());
    const auto& s = clip->samples();
    // The jump from the last sample to the first must look like any step inside the clip.
    int largestStep = 0;
    for (size_t i = 1; i < s.size(); ++i)
        largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
    EXPECT_LE(std::abs(s.front() - s.back()), largestStep);
}

}  // namespace
}  // namespace tt::test
