/*
 * Drives the main game HUD inside a booted game and checks what the player sees and touches:
 * sliding panels, header, dialog, hint, labels and button faces. Each test enters through StartAt,
 * which seeds the saved progress, boots, starts the game and waits out the entry slides. The test
 * then switches the HUD state or presses buttons, advances time, and reads the outcome from the
 * HUD or the controller. Where the number of calls matters, the HUD's action slots are replaced by
 * counters or wrapped in one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreenFixture.h"
#include "ui/CheckDialog.h"
#include "ui/ProgressCondtionUI.h"

namespace tt::test {
namespace {

using log::Level;
using log::ScopedLogCapture;
using UI = MainGameUI::UI_State;
using S = GameManager::Scene;

class MainGameUITest : public ScreenFixture {
public:
    /// The main game at `progress`, its entry slides over.
    void StartAt(int progress, const std::string& controllerExtra = {}, int width = 1080, int height = 1920) {
        // Seeding has to come before the boot and the start, because the game takes its starting
        // progress from the store.
        Seed([&](Store& s) { s.SetInt("progressCondition", progress); });
        BootScreens(controllerExtra, width, height);
        Frames(1);
        StartGame();
        SetBlocks(100, 0);  // far from the clear
        gm->city->SetTargetNum(3, 3);
        Settle();
    }
    /// Long enough for every slide to end.
    void Settle() { Seconds(hud().openCloseAnimDuration + 0.05f); }

    // These positions are in canvas units, not window pixels: in the 540 by 960 window used
    // further down, one pixel is two units.
    float PanelY() { return UiMotion::AnchoredY(*RectTransform::Of(*hud().PowerUpButtonParent)); }
    float RightBarX() { return UiMotion::AnchoredX(*hud().rightBar); }
    float LeftBarX() { return UiMotion::AnchoredX(*hud().leftBar); }
    // An empty reference counts as hidden, so a missing object is not dereferenced but also
    // satisfies a check that expects it to be hidden.
    bool Active(const Ref<GameObject>& go) { return go && go->activeInHierarchy(); }
    // All three parts must be visible for true, so false means that at least one is hidden, not
    // that all of them are.
    bool HeaderShown() {
        return Active(hud().headerUI) && hud().titleButton->gameObject()->activeInHierarchy() && Active(hud().soundButton);
    }
    bool DialogUp() { return hud().restartCheck->gameObject()->activeInHierarchy(); }
    bool Blocked() { return Active(hud().touchSuppress); }
    bool TrackUp() { return hud().progressUI->gameObject()->activeInHierarchy(); }
};

TEST_F(MainGameUITest, TheHudLoadsFromItsTemplatesWithoutAnErrorLine) {
    // The capture must exist before the boot, or errors logged while the templates load would be
    // missed.
    ScopedLogCapture capture;
    StartAt(0);
    // The streamed front() is evaluated only when the expectation fails, so it is not taken from
    // an empty list.
    EXPECT_TRUE(capture.errors().empty()) << capture.errors().front();
    EXPECT_EQ(hud().defaultPowerUpButtonPosY, 640.0f) << "the panel's resting height, taken at creation";
}

// ---- The state table ---------------------------------------------------------------------

struct StateRow {
    const char* name;
    UI state;
    bool footer;
    // Covers the upgrade panel and both side bars, which come in and go out together.
    bool panelIn;
    bool header;
    // Whether the fire button accepts presses, not whether it can be seen.
    bool fire;
};

TEST_F(MainGameUITest, EachStateSetsTheScreenAsItsRowSays) {
    const StateRow rows[] = {
        {"PowerUp", UI::PowerUp, true, true, true, false},
        {"Snipe", UI::Snipe, true, false, false, true},
        {"Fire", UI::Fire, false, false, false, true},
        // Slid out (fire interactable), then the header shown (not any more).
        {"Wait", UI::Wait, false, false, true, false},
    };
    StartAt(0);
    // The rows share one HUD, so each state is checked as reached from the row before it;
    // reordering them changes which transitions are covered.
    for (const StateRow& r : rows) {
        SCOPED_TRACE(r.name);
        hud().SwithcUIState(r.state);
        Settle();
        EXPECT_EQ(hud().uIState(), r.state);
        EXPECT_EQ(Active(hud().footerBG), r.footer);
        EXPECT_FLOAT_EQ(PanelY(), r.panelIn ? 640.0f : -200.0f);
        // The bars rest at the screen edges and leave by half a screen width: 1080 + 540 = 1620 on
        // the right and 0 - 540 = -540 on the left.
        EXPECT_FLOAT_EQ(RightBarX(), r.panelIn ? 1080.0f : 1620.0f);
        EXPECT_FLOAT_EQ(LeftBarX(), r.panelIn ? 0.0f : -540.0f);
        EXPECT_EQ(HeaderShown(), r.header);
        EXPECT_EQ(hud().fireButton->interactable, r.fire);
        EXPECT_TRUE(Active(hud().PowerUpButtonParent));
    }
}

TEST_F(MainGameUITest, ALaterSlideWinsOverOneStillRunning) {
    StartAt(0);
    hud().SwithcUIState(UI::Snipe);
    Settle();
    hud().SwithcUIState(UI::PowerUp);
    // One frame leaves the PowerUp slide unfinished, so the next Snipe slide starts while it is
    // still moving the same panels.
    Frames(1);
    hud().SwithcUIState(UI::Snipe);
    Frames(1);
    EXPECT_LT(PanelY(), 640.0f) << "both slides run; the later one writes last";
    Settle();
    EXPECT_FLOAT_EQ(PanelY(), -200.0f);
    EXPECT_FLOAT_EQ(RightBarX(), 1620.0f);
    EXPECT_FLOAT_EQ(LeftBarX(), -540.0f);
}

TEST_F(MainGameUITest, SideBarsFollowTheScreenWidthOfAWiderWindow) {
    StartAt(0, {}, 1440, 1920);  // 3:4: the canvas is 1440 units wide
    EXPECT_FLOAT_EQ(RightBarX(), 1440.0f);
    hud().SwithcUIState(UI::Fire);
    Settle();
    // The way out scales with the width: 1.5 * 1440 = 2160 here, where a fixed step of 540 would
    // stop at 1980. The panel's vertical travel below does not depend on the width.
    EXPECT_FLOAT_EQ(RightBarX(), 1.5f * 1440.0f);
    EXPECT_FLOAT_EQ(LeftBarX(), -0.5f * 1440.0f);
    EXPECT_FLOAT_EQ(PanelY(), -200.0f);
}

// ---- Handlers ----------------------------------------------------------------------------

TEST_F(MainGameUITest, RepeatedShowsLeaveOneHandlerPerButton) {
    StartAt(0);
    // If a repeated show added handlers instead of replacing them, a single press below would
    // count more than once.
    for (int i = 0; i < 3; ++i) hud().ShowRatioGame(FireType::STANDARD, 0.4f, false, 0.0f, {});
    int fired = 0, touched = 0, back = 0, left = 0;
    hud().fireButtonAction = [&] { ++fired; };
    hud().snipeTouchAriaAction = [&](Vec2, bool) { ++touched; };
    hud().toPowerUpAction = [&] { ++back; };
    hud().titleButtonAction = [&] { ++left; };
    gm->haveCoin = 1000;
    // Setting haveCoin directly does not update the buttons, so they are refreshed by hand before
    // the upgrade is pressed.
    hud().RenovatePowerUpButton();

    hud().SwithcUIState(UI::Snipe);
    hud().fireButton->Press();
    hud().snipeTouchAria->Press();
    hud().toPowerUpButton->Press();
    hud().explosionPowerUpButton->button->Press();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(touched, 1);
    EXPECT_EQ(back, 1);
    EXPECT_EQ(gm->levelUpManager->GetLevel(LevelUpManager::PowerUpType::EXPLOSITON_POWER), 2) << "one level bought";
    // The first level costs 100 and the second 200, so one purchase leaves 900 of 1000 and a
    // doubled one would leave 700.
    EXPECT_EQ(gm->playerCoin(), 900) << "paid once";

    hud().titleButton->Press();
    ASSERT_TRUE(DialogUp());
    hud().restartCheck->yesButton->Press();
    Seconds(0.4f + 1.5f + 0.2f);  // progress 0: the reset ends at once, no walk or hold
    EXPECT_EQ(left, 1);
}

// ---- The touch area ----------------------------------------------------------------------

TEST_F(MainGameUITest, TouchesReportWindowPixelsAndWhetherAShotIsUnderWay) {
    struct Touch {
        UI state;
        bool isFireNow;
    };
    // Wait counts as under way too, although the fire button no longer accepts presses there.
    const Touch rows[] = {{UI::PowerUp, false}, {UI::Snipe, false}, {UI::Fire, true}, {UI::Wait, true}};
    // A window of half the canvas size keeps pixels and canvas units apart; at 1080 by 1920 a
    // report in the wrong unit would still pass.
    StartAt(0, {}, 540, 960);
    std::vector<std::pair<Vec2, bool>> seen;
    for (const Touch& r : rows) {
        hud().SwithcUIState(r.state);
        Settle();
        hud().snipeTouchAriaAction = [&](Vec2 p, bool fireNow) { seen.emplace_back(p, fireNow); };
        seen.clear();
        TapAt({270, 600});  // the middle of the play field: canvas (540, 1200)
        // This must stop the test when no touch was reported, because the next lines index
        // seen[0].
        ASSERT_EQ(seen.size(), 1u) << static_cast<int>(r.state);
        EXPECT_EQ(seen[0].first, Vec2(270, 600)) << "window pixels, origin bottom left";
        EXPECT_EQ(seen[0].second, r.isFireNow) << static_cast<int>(r.state);
    }
}

TEST_F(MainGameUITest, TheFooterSwallowsTouchesWhileItShows) {
    StartAt(0);
    int touched = 0;
    hud().snipeTouchAriaAction = [&](Vec2, bool) { ++touched; };
    // The same point is tapped in both states, so only the footer can account for the different
    // result.
    const Vec2 overFooter{950, 300};  // beside the fire controls, below the upgrade panel
    TapAt(overFooter);
    EXPECT_EQ(touched, 0) << "PowerUp: the footer is up";
    hud().SwithcUIState(UI::Fire);
    Settle();
    TapAt(overFooter);
    EXPECT_EQ(touched, 1) << "Fire: the footer is down, the play field takes the touch";
}

// ---- The tap-to-next blink ---------------------------------------------------------------

TEST_F(MainGameUITest, OneBlinkRunsAtATimeAndNoneOnceTheStageIsDecided) {
    StartAt(0);
    hud().SwithcUIState(UI::Wait);
    Settle();
    // Other sequences may be running, so the blink is measured as the difference from this count.
    const int before = tweens().activeSequences();
    for (int i = 0; i < 3; ++i) hud().ShowTapToNext();
    EXPECT_EQ(tweens().activeSequences(), before + 1) << "each start kills the running blink";
    EXPECT_TRUE(hud().tapToNextShown());
    EXPECT_TRUE(hud().tapToNextImage->enabled());
    Seconds(hud().tapToNextFlashingSpan * 0.5f);
    EXPECT_GT(hud().tapToNextImage->color.a, 0.2f) << "fading in";
    EXPECT_LT(hud().tapToNextImage->color.a, 1.0f);

    // Beyond hiding the hint, this marks the stage as decided: ShowTapToNext is refused from here
    // until ShowRatioGame opens the next stage.
    hud().HideTapToNext();
    EXPECT_EQ(tweens().activeSequences(), before);
    EXPECT_FALSE(hud().tapToNextImage->enabled());
    hud().ShowTapToNext();
    EXPECT_FALSE(hud().tapToNextShown()) << "decided: the hint stays away";
    EXPECT_EQ(tweens().activeSequences(), before);

    hud().ShowRatioGame(FireType::STANDARD, 0.4f, false, 0.0f, {});
    Settle();
    // A fresh baseline is taken because the show may have changed the number of running sequences.
    const int afterShow = tweens().activeSequences();
    hud().ShowTapToNext();
    EXPECT_TRUE(hud().tapToNextShown()) << "the next stage allows it again";
    EXPECT_EQ(tweens().activeSequences(), afterShow + 1);
}

TEST_F(MainGameUITest, TheNextShotsPanelTakesTheBlinkAway) {
    StartAt(0);
    hud().SwithcUIState(UI::Wait);
    hud().ShowTapToNext();
    ASSERT_TRUE(hud().tapToNextBlinking());
    // Entering PowerUp only stops the blink. The stage is not decided, so the flag that permits
    // the hint stays set, unlike after HideTapToNext.
    hud().SwithcUIState(UI::PowerUp);
    EXPECT_FALSE(hud().tapToNextBlinking());
    EXPECT_FALSE(hud().tapToNextImage->enabled());
    EXPECT_TRUE(hud().tapToNextFlg) << "the hint comes back after the next shot";
}

// ---- The title button --------------------------------------------------------------------

TEST_F(MainGameUITest, ConfirmedLeavingWalksTheTrackBackThenLeavesOnce) {
    StartAt(2);
    int left = 0;
    // The installed handler is kept and called from the counter, so the scene really changes while
    // the calls are counted.
    auto leave = hud().titleButtonAction;
    hud().titleButtonAction = [&] {
        ++left;
        leave();
    };
    TapOn(*hud().titleButton->gameObject());
    ASSERT_TRUE(DialogUp());
    TapOn(*hud().restartCheck->yesButton->gameObject());
    EXPECT_FALSE(DialogUp());
    EXPECT_TRUE(Blocked());
    EXPECT_TRUE(TrackUp());
    EXPECT_TRUE(hud().progressUI->IsLit(2)) << "the walk starts at the current stage";
    const ProgressCondtionUI& track = *hud().progressUI;
    // Covers the slide-in and two steps of the walk, from stage 2 down to 0, and ends 0.1 s into
    // the hold.
    Seconds(track.showHideDuration + 2 * track.oneProgressDuration + 0.1f);
    EXPECT_TRUE(hud().progressUI->IsLit(0));
    EXPECT_EQ(left, 0) << "the hold comes first";
    // The 0.1 s already spent in the hold carries over, so this wait ends just after it.
    Seconds(track.showingTime);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(gm->nowScene(), S::TITLE);
    EXPECT_EQ(gm->progressCondtion, 0);
    EXPECT_FALSE(hud().gameObject()->activeSelf()) << "the title took the HUD down from inside the track's task";
    // The extra time would expose a second, delayed call.
    Seconds(2.0f);
    EXPECT_EQ(left, 1);
}

TEST_F(MainGameUITest, AnsweringNoOnlyClosesTheDialog) {
    StartAt(1);
    int left = 0;
    hud().titleButtonAction = [&] { ++left; };
    TapOn(*hud().titleButton->gameObject());
    TapOn(*hud().restartCheck->noButton->gameObject());
    // A confirmed leave from progress 1 takes about 0.4 + 0.5 + 1.5 = 2.4 s, so a delayed one
    // would be counted within this wait.
    Seconds(3.0f);
    EXPECT_FALSE(DialogUp());
    EXPECT_FALSE(Blocked());
    EXPECT_FALSE(TrackUp());
    EXPECT_EQ(left, 0);
    EXPECT_EQ(gm->nowScene(), S::MAIN_GAME);
}

TEST_F(MainGameUITest, ADecidedStageKeepsThePlayerInIt) {
    StartAt(1);
    int left = 0;
    hud().titleButtonAction = [&] { ++left; };
    TapOn(*hud().titleButton->gameObject());
    ASSERT_TRUE(DialogUp());
    hud().HideTapToNext();  // the decisive tap came while the dialog was up
    // The decision is checked when the title button opens the dialog and again at yes, because it
    // can fall while the dialog is up.
    TapOn(*hud().restartCheck->yesButton->gameObject());
    EXPECT_FALSE(DialogUp()) << "yes only closes the dialog";
    EXPECT_FALSE(Blocked());
    EXPECT_FALSE(TrackUp());

    TapOn(*hud().titleButton->gameObject());
    EXPECT_FALSE(DialogUp()) << "once decided, the button does nothing";
    Seconds(3.0f);
    EXPECT_EQ(left, 0);
}

TEST_F(MainGameUITest, AClearDuringTheResetWalkWinsOverLeaving) {
    // The long clear wait keeps the result away while the track finishes. The first wait below
    // ends about 2.6 s after the clear, with the main game still on; five more seconds pass the 5
    // s mark and bring the result.
    StartAt(1, R"(, "clearWaitTime": 5)");
    int left = 0;
    hud().titleButtonAction = [&] { ++left; };
    TapOn(*hud().titleButton->gameObject());
    TapOn(*hud().restartCheck->yesButton->gameObject());
    ASSERT_TRUE(TrackUp());
    Frames(5);
    // Calling the gauge's action directly sets the exact moment of the clear, without breaking any
    // blocks.
    hud().breakegeRatioGauge()->clearAction();  // the quota falls while the light walks back
    ASSERT_TRUE(gm->isGameEnded);
    Seconds(0.4f + 0.5f + 1.5f + 0.2f);
    EXPECT_EQ(left, 0) << "the track's end checks again";
    EXPECT_EQ(gm->nowScene(), S::MAIN_GAME);
    Seconds(5.0f);
    EXPECT_EQ(gm->nowScene(), S::RESULT) << "the clear's result comes";
    EXPECT_EQ(left, 0);
}

// ---- Labels ------------------------------------------------------------------------------

TEST_F(MainGameUITest, TheBalanceReplacesEveryRunOfDigitsAndNothingElse) {
    const std::pair<const char*, const char*> rows[] = {
        {"0", "1250"}, {"Coins 0", "Coins 1250"}, {"0 / 0", "1250 / 1250"}, {"none", "none"}};
    StartAt(0);
    for (const auto& [before, after] : rows) {
        // The label's current text serves as the pattern, so it is set anew for each row. In "0 /
        // 0" both runs are replaced, while "none" has no digits and stays as it is.
        hud().getCoinLabel->text = before;
        hud().SetHaveCoinText(1250);
        EXPECT_EQ(hud().getCoinLabel->text, after) << before;
        EXPECT_EQ(hud().getCoinText, after) << "the kept text follows the label";
    }
}

TEST_F(MainGameUITest, ShellsAndCoinsShowWhatTheControllerHolds) {
    // StartAt seeds the store again, which adds the progress key and leaves this balance in place.
    Seed([](Store& s) { s.SetInt("HaveCoin", 4321); });
    StartAt(0);
    EXPECT_EQ(hud().getCoinLabel->text, "4321");
    EXPECT_EQ(hud().remainingShellsNumLabel->text, std::to_string(gm->cannon->remainingShells));
    hud().SwithcUIState(UI::Snipe);
    hud().fireButton->Press();
    // The label is compared with the cannon's current count after the shot, so the test does not
    // depend on how many shells a level gives.
    EXPECT_EQ(hud().remainingShellsNumLabel->text, std::to_string(gm->cannon->remainingShells));
    EXPECT_EQ(hud().uIState(), UI::Fire);
}

// ---- The fire-type button's face ---------------------------------------------------------

TEST_F(MainGameUITest, TheFireTypeButtonWearsTheFaceOfTheChosenType) {
    StartAt(0);
    auto face = [](const char* name) {
        // A tiny texture is enough, since the checks tell the faces apart by name alone.
        Asset<Texture> a;
        a.ptr = std::make_shared<Texture>(4, 4, name);
        return a;
    };
    // The two lists are matched by index: RAPID_FIRE is entry 1 of the types and so takes entry 1
    // of the sprites, "rapid".
    hud().fireTypeList = {FireType::STANDARD, FireType::RAPID_FIRE};
    hud().normalSprites = {face("standard"), face("rapid")};
    Image* image = hud().fireTypePowerUpButton->buttonImage.get();

    gm->nowFireType = FireType::RAPID_FIRE;
    hud().ShowRatioGame(gm->nowFireType, 0.4f, false, 0.0f, {});
    EXPECT_EQ(image->sprite->name, "rapid");
    EXPECT_EQ(hud().fireTypePowerUpButton->powerUpType, LevelUpManager::PowerUpType::RAPID_FIRE_NUM);
    EXPECT_EQ(hud().leftBarName->text, "Rapid Fire");

    ScopedLogCapture capture;
    // PIERECE is not in the list of types. The picture stays and one error is logged, but the
    // button still moves on to that type's upgrade.
    hud().ShowRatioGame(FireType::PIERECE, 0.4f, false, 0.0f, {});
    EXPECT_EQ(image->sprite->name, "rapid") << "a type without a face keeps the last one";
    EXPECT_EQ(capture.Count(Level::Error, "has no face"), 1);
    EXPECT_EQ(hud().fireTypePowerUpButton->powerUpType, LevelUpManager::PowerUpType::PIERECE_POWER);
}

}  // namespace
}  // namespace tt::test
