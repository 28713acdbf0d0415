/*
 * Plays the presentation of a newly gained fire type and the login reward panel inside a booted
 * game. The first fixture activates the result screen itself, since no stage is played to reach
 * it. Show sets the starting look at once and then runs a timed sequence, which the tests follow
 * by advancing seconds and reading scale, position and visibility. Both panels report back through
 * a callback, which has to run once for the press that closes them.
 */
#include <gtest/gtest.h>

#include "ScreenFixture.h"
#include "ui/NewFireTypeUI.h"
#include "ui/RewardUI.h"

namespace tt::test {
namespace {

class NewFireTypeUITest : public ScreenFixture {
public:
    NewFireTypeUI* show = nullptr;
    int ended = 0;

    void SetUp() override {
        BootScreens();
        result().gameObject()->SetActive(true);
        show = result().newFireTypeUI.get();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // pointer without checking it.
        ASSERT_NE(show, nullptr);
    }
    // Visibility is judged by the image, because the button's object can be active while its image
    // is switched off.
    bool ToNextShown() { return show->toNextButton->GetComponent<Image>()->enabled(); }
    float ObiX() { return show->obi->transform().localPosition().x; }
};

TEST_F(NewFireTypeUITest, TheGiftOpensTheCannonGrowsTheBannerArrivesThenTheButtonPulses) {
    show->Show(FireType::RAPID_FIRE, [this] { ++ended; });
    EXPECT_EQ(show->obiText->text, "Rapid Fire");
    EXPECT_FALSE(show->coinObj->activeSelf());
    EXPECT_FLOAT_EQ(show->cannonImage->transform().localScale().x, 0.0f);
    EXPECT_FLOAT_EQ(ObiX(), -1080.0f) << "a screen width to the left";
    EXPECT_FALSE(ToNextShown());
    EXPECT_TRUE(show->presentObj->gameObject()->activeSelf());

    // The waits add up, so the checks fall at 0.85, 1.55, 2.05 and 2.3 s after Show.
    Seconds(0.85f);
    EXPECT_FALSE(show->presentObj->gameObject()->activeSelf()) << "the halves have flown apart";
    EXPECT_EQ(show->presentCover->transform().localPosition(), Vec3(0.0f)) << "and are back for next time";
    Seconds(0.7f);
    EXPECT_FLOAT_EQ(show->cannonImage->transform().localScale().x, 1.0f);
    EXPECT_FALSE(ToNextShown()) << "not before the banner is in";
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(ObiX(), 0.0f);
    EXPECT_TRUE(ToNextShown());
    Seconds(0.25f);
    EXPECT_GT(show->toNextButton->transform().localScale().x, 1.05f) << "pulsing";
    EXPECT_EQ(ended, 0);
}

TEST_F(NewFireTypeUITest, TheToNextPressEndsOnceAndStopsThePulse) {
    show->Show(FireType::PIERECE, [this] { ++ended; });
    Seconds(2.3f);
    // At 2.3 s the banner is in and the pulse is running, so its sequence is part of this count.
    const int running = tweens().activeSequences();
    TapOn(*show->toNextButton->gameObject());
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(show->gameObject()->activeSelf());
    EXPECT_LT(tweens().activeSequences(), running) << "the endless pulse is killed";
    EXPECT_FLOAT_EQ(show->toNextButton->transform().localScale().x, 1.0f);
    // Press is called directly because the hidden button can no longer be tapped; a handler still
    // attached would raise the count to two.
    show->toNextButton->Press();
    EXPECT_EQ(ended, 1);
}

TEST_F(NewFireTypeUITest, EveryTypeOwnedShowsTheCoinBonus) {
    // With six clears the bonus is 1000 + 500 * 2 = 2000, which brings the balance from 10 to
    // 2010.
    gm->clearCount = 6;
    gm->haveCoin = 10;
    show->Show(FireType::NONE_OR_NUM, {});
    EXPECT_TRUE(show->coinObj->activeSelf());
    EXPECT_EQ(show->Bonus(), 1000 + 500 * (6 - 4));
    EXPECT_EQ(show->obiText->text, "+2000");
    EXPECT_EQ(gm->playerCoin(), 2010);
    // The bonus is already saved here, before any press on the button.
    EXPECT_EQ(OnDisk().GetInt("HaveCoin", -1), 2010);
}

// ---- The login reward panel --------------------------------------------------------------

class RewardUITest : public ScreenFixture {};

TEST_F(RewardUITest, ThePanelOffersItsRewardAndCollectingClosesItFirst) {
    Seed([](Store& s) { s.SetInt("privacyPolicyFlg", 1); });  // no consent dialog over the panel
    BootScreens();
    RewardUI& panel = *title().rewardUI;
    int collected = -1;
    panel.SetReward(250, [&](int reward) { collected = reward; });
    EXPECT_TRUE(panel.gameObject()->activeSelf());
    EXPECT_EQ(panel.rewardText->text, "+250") << "the digits of the editor text replaced";
    EXPECT_EQ(panel.rateNumber->text, "2");
    EXPECT_FALSE(panel.videoButton->interactable);
    // Starts as true, so only a handler that finds the panel closed can make it false.
    bool openAtEnd = true;
    panel.SetReward(300, [&](int reward) {
        collected = reward;
        openAtEnd = panel.gameObject()->activeSelf();
    });
    EXPECT_EQ(panel.rewardText->text, "+300");
    TapOn(*panel.getButton->gameObject());
    EXPECT_EQ(collected, 300) << "one handler: the last reward";
    EXPECT_FALSE(openAtEnd) << "the panel closes before the collect runs";
    EXPECT_FALSE(panel.gameObject()->activeSelf());
}

}  // namespace
}  // namespace tt::test
