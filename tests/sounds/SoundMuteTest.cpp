#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "SoundSet.h"

namespace tt::test {
namespace {

// The sound switch is the listener volume: with it at 0 nothing the game plays may reach the
// speaker, however many sounds, looping or not, and whenever they started.
class SoundMuteTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(audio.ready()) << "no OpenAL loopback device";
        oldRoot_ = AudioClip::assetRoot();
        AudioClip::SetAssetRoot(TT_ASSET_DIR);
    }
    void TearDown() override { AudioClip::SetAssetRoot(oldRoot_); }

    AudioSource* GameSound(const std::string& name) {
        auto clip = AudioClip::LoadAsset("sounds/" + name + ".wav");
        EXPECT_TRUE(clip->loaded()) << name;
        return audio.Source(std::move(clip), name);
    }

    /// Peak of the next `seconds` of mix, after OpenAL's gain ramps settle.
    float SettledPeak(float seconds = 0.05f) {
        audio.device()->Render(2048);
        return Peak(audio.device()->Render(static_cast<int>(seconds * RATE)));
    }

    AudioScene audio{Backend::Loopback};

private:
    std::string oldRoot_;
};

TEST_F(SoundMuteTest, EveryGameSoundAtOnceIsSilencedAndComesBack) {
    std::vector<AudioSource*> sources;
    for (const auto& recipe : soundgen::SoundSet()) {
        AudioSource* source = GameSound(recipe.name);
        source->SetLoop(true);  // all still sounding when the switch comes back on
        source->Play();
        sources.push_back(source);
    }
    ASSERT_GT(SettledPeak(), 0.05f);

    AudioListener::SetVolume(0.0f);
    EXPECT_EQ(SettledPeak(), 0.0f);
    audio.Run(0.5f);
    EXPECT_EQ(SettledPeak(0.5f), 0.0f) << "frames going by must not bring any voice back";
    for (AudioSource* source : sources) EXPECT_TRUE(source->isPlaying()) << source->clip()->path();

    AudioListener::SetVolume(1.0f);
    EXPECT_GT(SettledPeak(), 0.05f);
}

TEST_F(SoundMuteTest, SoundsStartedWhileMutedStaySilentUntilTheSwitchIsOn) {
    AudioListener::SetVolume(0.0f);
    AudioSource* hum = GameSound("ufo_hum");
    hum->SetLoop(true);
    hum->Play();
    AudioSource* blast = GameSound("blast_large");
    blast->SetPitch(1.5f);
    blast->Play();
    // Rendering straight after Play, with no frame in between, is where a voice could slip
    // out before its gains are applied.
    EXPECT_EQ(Peak(audio.device()->Render(RATE / 20)), 0.0f);
    audio.Run(0.25f);
    EXPECT_EQ(SettledPeak(), 0.0f);

    AudioListener::SetVolume(1.0f);
    EXPECT_GT(SettledPeak(), 0.05f) << "the looping hum is heard once the switch is on";
}

}  // namespace
}  // namespace tt::test
