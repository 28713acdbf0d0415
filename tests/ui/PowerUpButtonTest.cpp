/*
 * Checks the upgrade buttons of the main game HUD: when they can be pressed, what they show, what
 * a press costs and how the ad form differs. Levels and coins are seeded before the boot, then the
 * game is started and the tests press buttons or trigger the HUD's refreshes. Results are read
 * from the buttons and from the controller's balance. The fixture's random source and analytics
 * keep a record, which shows whether a draw was made or an event sent.
 */
#include <gtest/gtest.h>

#include <string>

#include "ScreenFixture.h"
#include "ui/PowerUpButton.h"

namespace tt::test {
namespace {

using Kind = LevelUpManager::PowerUpType;
using Ev = AnalyticsEventKind;
using UI = MainGameUI::UI_State;

class PowerUpButtonTest : public ScreenFixture {
public:
    void Start(const std::function<void(Store&)>& seed = {}) {
        Seed([&](Store& s) {
            s.SetInt("progressCondition", 0);
            // The caller's seed runs after the default progress, so it can override it.
            if (seed) seed(s);
        });
        BootScreens();
        Frames(1);
        StartGame();
    }
    PowerUpButton& power() { return *hud().explosionPowerUpButton; }
    bool MaxShown(PowerUpButton& b) { return b.max->activeInHierarchy(); }
};

TEST_F(PowerUpButtonTest, TheButtonIsOfferedExactlyWhenTheBalanceCoversThePrice) {
    Start([](Store& s) { s.SetInt("ExplosionPowerLevel", 3); });
    // The price is 100 times the current level, so the rows try balances of 300, 299, 301 and 0
    // against 300.
    const int price = 100 * 3;
    const struct {
        int coins;
        bool interactable;
    } rows[] = {{price, true}, {price - 1, false}, {price + 1, true}, {0, false}};
    for (const auto& r : rows) {
        gm->haveCoin = r.coins;
        hud().RenovatePowerUpButton();
        EXPECT_EQ(power().button->interactable, r.interactable) << r.coins;
        EXPECT_EQ(power().costText->text, std::to_string(price));
        EXPECT_EQ(power().levelText->text, "Lvl 3");
        EXPECT_FALSE(MaxShown(power()));
    }
}

TEST_F(PowerUpButtonTest, AnUpgradeAlreadyAtItsMaximumShowsItFromTheSecondRefresh) {
    Start([](Store& s) {
        s.SetInt("ExplosionPowerLevel", 10);
        s.SetInt("HaveCoin", 99999);
    });
    // The stage start refreshed once: the template's look stays.
    EXPECT_EQ(power().costText->text, "---");
    EXPECT_EQ(power().levelText->text, "");
    EXPECT_FALSE(MaxShown(power()));
    EXPECT_FALSE(power().button->interactable) << "the template never offers a placeholder price";
    // The first refresh sets this flag without showing the maximum sign; the sign appears with the
    // refresh that follows.
    EXPECT_TRUE(power().isMaxVisual);

    hud().CheckPowerUpAdButton();  // the next shot
    EXPECT_EQ(power().costText->text, "---");
    EXPECT_EQ(power().levelText->text, "");
    EXPECT_TRUE(MaxShown(power()));
    EXPECT_FALSE(power().button->interactable);
    EXPECT_TRUE(power().costText->gameObject()->activeSelf()) << "the coin form, not the ad form";
    EXPECT_FALSE(power().adIcon->gameObject()->activeSelf());
}

TEST_F(PowerUpButtonTest, APressThatReachesTheMaximumShowsItInThatFrame) {
    Start([](Store& s) {
        // One level short of the maximum of 10. Radius costs 120 per level, so this purchase takes
        // 1080 and leaves 3920.
        s.SetInt("ExplosionRadiusLevel", 9);
        s.SetInt("HaveCoin", 5000);
    });
    PowerUpButton& radius = *hud().explosionRadiusUpButton;
    ASSERT_TRUE(radius.button->interactable);
    radius.button->Press();
    EXPECT_EQ(gm->levelUpManager->GetLevel(Kind::EXPLOSION_RADIUS), 10);
    EXPECT_EQ(gm->playerCoin(), 5000 - 120 * 9);
    EXPECT_EQ(radius.costText->text, "---");
    EXPECT_TRUE(MaxShown(radius));
    EXPECT_FALSE(radius.button->interactable);
    // The remaining 3920 coins would cover another step, so it is the maximum and not the balance
    // that stops this press.
    radius.button->Press();
    EXPECT_EQ(gm->playerCoin(), 5000 - 120 * 9) << "nothing more to buy";
}

TEST_F(PowerUpButtonTest, APressBuysALevelAndRefreshesEveryButtonForTheNewBalance) {
    // The coin upgrade costs 150 at level 1 and leaves 100, a balance that separates the other two
    // buttons: it covers power at 100 but not radius at 120.
    Start([](Store& s) { s.SetInt("HaveCoin", 250); });
    ASSERT_TRUE(hud().coinUpButton->button->interactable) << "150 of 250";
    ASSERT_TRUE(power().button->interactable);
    hud().coinUpButton->button->Press();
    EXPECT_EQ(gm->playerCoin(), 100);
    EXPECT_EQ(hud().getCoinLabel->text, "100");
    EXPECT_EQ(hud().coinUpButton->levelText->text, "Lvl 2");
    EXPECT_EQ(hud().coinUpButton->costText->text, "300");
    EXPECT_TRUE(power().button->interactable) << "100 still buys explosion power";
    EXPECT_FALSE(hud().explosionRadiusUpButton->button->interactable) << "120 no longer";
    EXPECT_EQ(analytics.Count(Ev::LevelUp, "LevelUP"), 1);
}

TEST_F(PowerUpButtonTest, AFireTypeOutsideTheFourBuysNothingForNothing) {
    // Start() does not fit here, because the fire type has to be changed after the boot and before
    // the game starts.
    Seed([](Store& s) { s.SetInt("HaveCoin", 500); });
    BootScreens();
    Frames(1);
    gm->nowFireType = static_cast<FireType>(7);  // only a damaged state gives one
    StartGame();
    PowerUpButton& unique = *hud().fireTypePowerUpButton;
    // The price of this kind is 0, which the balance covers, so the button stays pressable and the
    // press itself must have no effect.
    EXPECT_EQ(unique.powerUpType, Kind::NONE_OR_NUM);
    EXPECT_EQ(unique.costText->text, "0");
    EXPECT_EQ(unique.levelText->text, "Lvl 0");
    EXPECT_TRUE(unique.button->interactable);
    // Counting all events, whatever their kind, catches anything the press might send.
    const size_t events = analytics.events().size();
    unique.button->Press();
    EXPECT_EQ(gm->playerCoin(), 500);
    EXPECT_EQ(analytics.events().size(), events) << "no level-up event";
}

TEST_F(PowerUpButtonTest, TheFireTypeButtonBuysTheChosenTypesOwnUpgrade) {
    const std::pair<FireType, Kind> rows[] = {{FireType::STANDARD, Kind::ADDITIONAL_SHELLS_NUM},
                                              {FireType::RAPID_FIRE, Kind::RAPID_FIRE_NUM},
                                              {FireType::RADIAL_FIRE, Kind::SHOTGUN_SHELLS_NUM},
                                              {FireType::PIERECE, Kind::PIERECE_POWER}};
    Start();
    for (const auto& [type, kind] : rows) {
        // One HUD goes through all four types, so the button must also drop the upgrade of the row
        // before.
        hud().ShowRatioGame(type, 0.4f, false, 0.0f, {});
        EXPECT_EQ(hud().fireTypePowerUpButton->powerUpType, kind) << static_cast<int>(type);
    }
}

TEST_F(PowerUpButtonTest, APressPlaysItsSoundAndBouncesTheButton) {
    Start([](Store& s) { s.SetInt("HaveCoin", 1000); });
    Transform& t = power().transform();
    power().button->Press();
    EXPECT_TRUE(power().powerUpSE->isPlaying());
    // The first sample falls early in the animation, near its peak; the second comes after 1.1
    // durations in total, when the scale must be back at 1.
    Seconds(0.1f * power().levelUpAnimDuration);
    EXPECT_GT(t.localScale().x, 1.1f) << "up to 1.2 first";
    Seconds(power().levelUpAnimDuration);
    EXPECT_FLOAT_EQ(t.localScale().x, 1.0f);
}

TEST_F(PowerUpButtonTest, TheAdCandidateIsDrawnOnlyAmongGeneralUpgradesThePlayerCannotPay) {
    Start([](Store& s) { s.SetInt("HaveCoin", 110); });  // power (100) yes, radius (120) and coin (150) no
    // The scripted draw picks entry 1 of the upgrades that cannot be paid for. The candidate is
    // numbered among all general upgrades, so the coin button comes out as 2.
    random.ranges = {1};
    // Resetting the counter leaves out draws made during the boot and start.
    random.rangeDraws = 0;
    hud().CheckPowerUpAdButton();
    EXPECT_EQ(random.rangeDraws, 1);
    EXPECT_EQ(hud().adOfferCandidate(), 2) << "entry 1 of [radius, coin]";
    EXPECT_TRUE(hud().coinUpButton->costText->gameObject()->activeSelf()) << "every button keeps its coin form";

    // With this balance every general upgrade can be paid for, so the list is empty and the
    // earlier candidate 2 must give way to -1.
    gm->haveCoin = 99999;
    random.rangeDraws = 0;
    hud().CheckPowerUpAdButton();
    EXPECT_EQ(random.rangeDraws, 0) << "no draw from an empty list";
    EXPECT_EQ(hud().adOfferCandidate(), -1);
}

TEST_F(PowerUpButtonTest, SwitchingToTheAdFormSendsTheOfferWithThePrice) {
    Start([](Store& s) { s.SetInt("HaveCoin", 0); });
    // The switch is called directly, because picking a candidate leaves the buttons in their coin
    // form.
    power().SwitchButtonType(true);
    ASSERT_EQ(analytics.Count(Ev::AdOffer), 1);
    const AnalyticsEvent& e = analytics.events().back();
    EXPECT_TRUE(e.rewarded);
    EXPECT_FALSE(e.placement.has_value());
    // Find gives null for an absent key, so this must stop the test before the next line
    // dereferences the result.
    ASSERT_NE(e.params.Find("power"), nullptr);
    // The price travels as the text "100", not as a number, so the expected value is built from a
    // string.
    EXPECT_EQ(*e.params.Find("power"), AnalyticsValue(std::string("100")));
    EXPECT_FALSE(power().costText->gameObject()->activeSelf());
    EXPECT_FALSE(power().costCoinIcon->gameObject()->activeSelf());
    EXPECT_TRUE(power().adIcon->gameObject()->activeSelf());
}

}  // namespace
}  // namespace tt::test
