/*
 * Listens to the rendered mix to check what is really audible, beyond what a source reports about
 * itself. A loopback device mixes only when asked, so each Render both returns samples and moves
 * playback on. The tests start a tone through AudioScene, change a volume or pause, and compare
 * peaks before and after. Silence is compared with exactly zero, which works only after the gain
 * ramps have run out.
 */
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "platform/core/Log.h"

namespace tt::test {
namespace {

// What leaves the mixer, rendered on OpenAL's loopback device.
class AudioMixTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(audio.ready()) << "no OpenAL loopback device"; }

    /// Peak of the next `seconds` of mix, after letting OpenAL's gain ramps settle: a volume
    /// change reaches the output over one mixer update.
    float SettledPeak(float seconds = 0.05f) {
        // These samples are thrown away: they still contain the ramp from the old volume, which
        // would break the comparisons with exact zero. They also use up playing time, so clips
        // must be long enough.
        audio.device()->Render(2048);
        return Peak(audio.device()->Render(static_cast<int>(seconds * RATE)));
    }

    AudioScene audio{Backend::Loopback};
};

TEST_F(AudioMixTest, PlayingClipIsHeardAndTheMutedListenerIsNot) {
    AudioSource* source = audio.Source(ToneClip(2.0f, 0.5f));
    EXPECT_EQ(SettledPeak(), 0.0f) << "nothing plays yet";
    source->Play();
    EXPECT_GT(SettledPeak(), 0.1f);

    AudioListener::SetVolume(0.0f);
    EXPECT_EQ(SettledPeak(), 0.0f) << "listener volume 0 is the sound switch's off";
    // Muting affects only the output; the source goes on, which is why the sound is back below
    // without another Play.
    EXPECT_TRUE(source->isPlaying());

    AudioListener::SetVolume(1.0f);
    EXPECT_GT(SettledPeak(), 0.1f);
}

TEST_F(AudioMixTest, SourceVolumeScalesWhatIsHeard) {
    AudioSource* source = audio.Source(ToneClip(2.0f, 0.5f));
    source->Play();
    const float full = SettledPeak();
    source->SetVolume(0.5f);
    const float half = SettledPeak();
    ASSERT_GT(full, 0.1f);
    // The ratio is compared because the absolute level also depends on the mixer's own gains; half
    // the volume must give half the peak.
    EXPECT_NEAR(half / full, 0.5f, 0.05f);
    source->SetVolume(0.0f);
    EXPECT_EQ(SettledPeak(), 0.0f);
}

TEST_F(AudioMixTest, ClipThatFailedToLoadIsSilent) {
    TempFolder folder;
    {
        std::FILE* f = std::fopen((folder.path / "noise.wav").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // Begins like a WAV file but has no usable content, so the failure comes from decoding and
        // not from a missing file.
        std::fputs("RIFF....WAVEfmt this is not a sound", f);
        std::fclose(f);
    }
    const std::string root = AudioClip::assetRoot();
    AudioClip::SetAssetRoot(folder.path.string());
    AudioSource* source = audio.Source(AudioClip::LoadAsset("noise.wav"));
    AudioClip::SetAssetRoot(root);
    source->Play();
    EXPECT_EQ(SettledPeak(), 0.0f);
    // Play on such a clip must not leave a source that claims to be playing.
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioMixTest, AppPauseSilencesAndResumeBringsTheSoundBack) {
    AudioSource* source = audio.Source(ToneClip(2.0f, 0.5f));
    source->Play();
    ASSERT_GT(SettledPeak(), 0.1f);
    audio.system().Pause();
    EXPECT_EQ(SettledPeak(), 0.0f);
    audio.system().Resume();
    EXPECT_GT(SettledPeak(), 0.1f);
}

TEST_F(AudioMixTest, SoundsEndedByTheirClipLeaveSilence) {
    AudioSource* source = audio.Source(ToneClip(0.1f, 0.5f));
    source->Play();
    // Renders 0.05 s directly, inside the 0.1 s clip. SettledPeak would first discard samples and
    // use up part of this short sound.
    EXPECT_GT(Peak(audio.device()->Render(RATE / 20)), 0.1f);
    // With the 0.05 s already rendered this reaches 0.25 s, well past the end of the clip.
    audio.Run(0.2f);
    EXPECT_EQ(SettledPeak(), 0.0f);
}

TEST(OpenAlDeviceTest, DeviceThatDoesNotOpenGivesNullAndOneInfoLine) {
    log::ScopedLogCapture logs;
    // A missing sound card is an expected condition: the result is null and the message is Info,
    // not Error.
    EXPECT_EQ(OpenAlDevice::Open("no such sound card"), nullptr);
    EXPECT_EQ(logs.Count(log::Level::Info, "no such sound card"), 1);
    EXPECT_EQ(logs.lines().size(), 1u);
}

}  // namespace
}  // namespace tt::test
