/*
 * Exercises the sound switch inside a running game: one tap has to change the game's setting, the
 * listener's volume, the value on disk and the button's picture together. Each button is handed
 * the fixture's own two textures, so its face can be checked by address, and the main game must be
 * started before the HUD's switch is looked up.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ScreenFixture.h"
#include "platform/audio/AudioListener.h"
#include "ui/SoundButton.h"

namespace tt::test {
namespace {

class SoundButtonTest : public ScreenFixture {
public:
    std::shared_ptr<Texture> on = std::make_shared<Texture>(2, 2, "speaker_on");
    std::shared_ptr<Texture> off = std::make_shared<Texture>(2, 2, "speaker_off");

    SoundButton& Faced(SoundButton& b) {
        b.soundButtonSpriteOn.ptr = on;
        b.soundButtonSpriteOff.ptr = off;
        return b;
    }
    static const Texture* Face(const SoundButton& b) { return b.GetComponent<Image>()->sprite.get(); }
    SoundButton& HudSwitch() { return Faced(*HudPart<SoundButton>("SoundButton")); }
    void StartMainGame() {
        BootScreens();
        Frames(1);
        StartGame();
    }
};

TEST_F(SoundButtonTest, APressMutesEverythingAndStoresTheChoiceAtOnce) {
    StartMainGame();
    SoundButton& sw = HudSwitch();
    ASSERT_TRUE(gm->isSoundPlay());
    TapOn(*sw.gameObject());
    EXPECT_FALSE(gm->isSoundPlay());
    EXPECT_EQ(AudioListener::volume(), 0.0f);
    EXPECT_EQ(OnDisk().GetInt("ChoisedSeOn", -1), 0) << "flushed, not left for the next save";
    EXPECT_FALSE(sw.showsOn());
    EXPECT_EQ(Face(sw), off.get());
    TapOn(*sw.gameObject());
    EXPECT_TRUE(gm->isSoundPlay());
    EXPECT_EQ(AudioListener::volume(), 1.0f);
    EXPECT_EQ(Face(sw), on.get());
}

TEST_F(SoundButtonTest, ACopyEnabledLaterShowsTheSettingMadeOnAnother) {
    StartMainGame();
    GameObject* copy = scene->Instantiate(*Resources::Load("Prefabs/UI/SoundButton"), Find("UI"));
    // The copy sleeps while the other button is tapped, so it can't follow the change as it
    // happens and has to read the setting when it is enabled.
    copy->SetActive(false);
    SoundButton& other = Faced(*copy->GetComponent<SoundButton>());
    TapOn(*HudSwitch().gameObject());
    ASSERT_FALSE(gm->isSoundPlay());
    copy->SetActive(true);
    EXPECT_FALSE(other.showsOn()) << "from the moment it is enabled";
    EXPECT_EQ(Face(other), off.get());
}

TEST_F(SoundButtonTest, TheChoiceSurvivesARestart) {
    StartMainGame();
    TapOn(*HudSwitch().gameObject());
    scene.reset();
    // The first run left the volume at 0. Raising it here means the 0 expected below must come
    // from the stored choice.
    AudioListener::SetVolume(1.0f);
    StartMainGame();
    EXPECT_FALSE(gm->isSoundPlay());
    EXPECT_EQ(AudioListener::volume(), 0.0f);
    EXPECT_FALSE(HudPart<SoundButton>("SoundButton")->showsOn());
}

}  // namespace
}  // namespace tt::test
