// The screen tour on the shipped screens: each route lands on the screen it names, through the
// game's own taps and operations, from the stored state the tour seeds.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "../ui/ScreenFixture.h"
#include "app/ScreenTour.h"
#include "platform/core/WallClock.h"
#include "ui/CheckDialog.h"

namespace tt::test {
namespace {

using app::ScreenTour;
using State = MainGameUI::UI_State;
using S = GameManager::Scene;

class ScreenTourTest : public ScreenFixture {
public:
    // The fixed clock is global, so leaving it set would carry the tour's time into later tests.
    ~ScreenTourTest() override { WallClock::Reset(); }

    /// Seeds the store as the tour does for `screen`, boots the screens and drives the tour
    /// until it has arrived; false when it gave up or ran out of frames.
    bool Tour(const std::string& screen, const std::function<void()>& eachFrame = {}, int maxFrames = 3000) {
        // The clock is fixed before the store is seeded and the screens boot, because the seeded
        // login time is relative to TOUR_START. With the real clock the time away would depend on
        // the day the test runs.
        WallClock::SetFixed(ScreenTour::TOUR_START);
        Seed([&](Store& s) { ScreenTour::SeedStore(s, screen, ScreenTour::TOUR_START); });
        BootScreens();
        tour = std::make_unique<ScreenTour>(screen, 0, "");
        for (int i = 0; i < maxFrames && !tour->arrived(); ++i) {
            // The hook runs before the tour's own step, so a change it makes counts in the same
            // frame.
            if (eachFrame) eachFrame();
            if (!tour->BeforeFrame(*scene)) break;
            Frames(1);
            tour->AfterFrame(*scene);
        }
        // A run that hits maxFrames leaves arrived() false; failed() is checked as well, so
        // arriving is not enough if the tour also reports a failure.
        return tour->arrived() && !tour->failed();
    }
    // A null reference counts as not shown, and an object under a hidden parent does too.
    bool Shown(const Ref<GameObject>& go) { return go && go->activeInHierarchy(); }
    template <class T>
    bool Shown(const Ref<T>& c) {
        return c && c->gameObject()->activeInHierarchy();
    }

    // Kept after Tour returns so that a failing test can print waitingFor().
    std::unique_ptr<ScreenTour> tour;
};

TEST_F(ScreenTourTest, EveryNameIsListedOnceWithWhatItShows) {
    std::ostringstream out;
    ScreenTour::PrintList(out);
    std::set<std::string> names;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        // The screenshot test cuts its names at the same tab, so this line format is relied on
        // there too.
        const size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        EXPECT_GT(line.size(), tab + 1) << "a description: " << line;
        EXPECT_TRUE(names.insert(line.substr(0, tab)).second) << "listed twice: " << line;
    }
    // A name has to be both printed and accepted by Known, so the list and the lookup cannot drift
    // apart for these screens.
    for (const char* name : {"title", "reward", "selection", "selection-one", "hud-powerup", "hud-snipe", "hud-fire",
                             "hud-wait", "hud-dialog", "hud-targets", "hud-gauge", "progress", "result-clear",
                             "result-boss", "result-failure", "result-failure-retried", "new-fire-type", "fire-bonus",
                             "debug"})
        EXPECT_TRUE(names.count(name) && ScreenTour::Known(name)) << name;
    EXPECT_FALSE(ScreenTour::Known("list"));
    // "hud" is only the start of several names, so Known has to match whole names.
    EXPECT_FALSE(ScreenTour::Known("hud"));
}

TEST_F(ScreenTourTest, TheSeedWantsARewardOnlyWhereOneIsShown) {
    Store reward, title;
    ASSERT_TRUE(reward.Open((dir.path / "reward.db").string()));
    ASSERT_TRUE(title.Open((dir.path / "title.db").string()));
    ScreenTour::SeedStore(reward, "reward", ScreenTour::TOUR_START);
    ScreenTour::SeedStore(title, "title", ScreenTour::TOUR_START);
    // Seconds between the stored login time and the tour's start, or -1 when it is missing or
    // cannot be parsed, which neither expected value equals. Two hours away gives 7200 for the
    // reward screen, and the title expects 0.
    auto away = [](Store& s) {
        std::optional<LocalDateTime> t = Locale::ParseGeneralDateTime(s.GetString("LoginTime", ""));
        return t ? ScreenTour::TOUR_START.SecondsSince(*t) : -1;
    };
    EXPECT_EQ(away(reward), 2 * 3600);
    EXPECT_EQ(away(title), 0);
    EXPECT_EQ(title.GetInt("HaveCoin", -1), 1250);
    EXPECT_EQ(title.GetInt("clearCount", -1), 1);
    EXPECT_EQ(title.GetInt("privacyPolicyFlg", -1), 1);
}

TEST_F(ScreenTourTest, TheTitleRouteWaitsForTheTitle) {
    ASSERT_TRUE(Tour("title")) << tour->waitingFor();
    EXPECT_EQ(gm->nowScene(), S::TITLE);
    EXPECT_TRUE(Shown(gm->uiManager->titleUI));
    EXPECT_FALSE(Shown(gm->choisedFireUI));
}

TEST_F(ScreenTourTest, TheRewardRouteFindsTheCardTwoHoursLater) {
    ASSERT_TRUE(Tour("reward")) << tour->waitingFor();
    EXPECT_TRUE(Shown(title().rewardUI));
}

TEST_F(ScreenTourTest, TheSelectionIsReachedByATapOnTheTitle) {
    ASSERT_TRUE(Tour("selection")) << tour->waitingFor();
    EXPECT_TRUE(Shown(gm->choisedFireUI));
    // The selection lies over the title, so the scene does not change until the start button is
    // pressed.
    EXPECT_EQ(gm->nowScene(), S::TITLE);
}

TEST_F(ScreenTourTest, TheHudRoutesPressTheirWayIn) {
    ASSERT_TRUE(Tour("hud-powerup")) << tour->waitingFor();
    EXPECT_EQ(gm->nowScene(), S::MAIN_GAME);
    EXPECT_EQ(hud().uIState(), State::PowerUp);
    EXPECT_FALSE(Shown(gm->choisedFireUI)) << "the start button was pressed, not skipped";
}

TEST_F(ScreenTourTest, TheDialogRouteOpensTheLeaveDialog) {
    ASSERT_TRUE(Tour("hud-dialog")) << tour->waitingFor();
    EXPECT_TRUE(Shown(hud().restartCheck));
    EXPECT_EQ(gm->nowScene(), S::MAIN_GAME) << "opened, not answered";
}

TEST_F(ScreenTourTest, AFailureRouteShowsTheFailurePanelOfItsStage) {
    // The fixture's small stages count no blocks until told: a whole city stands.
    ASSERT_TRUE(Tour("result-failure-retried", [&] {
        // The city may not exist in the first frames, and the counts are set only while the total
        // is still zero, so counts the game changes later are not overwritten.
        if (gm->city && gm->city->allBlockNum == 0) SetBlocks(100, 0);
    })) << tour->waitingFor();
    EXPECT_EQ(gm->nowScene(), S::RESULT);
    EXPECT_TRUE(Shown(result().failledUI));
    EXPECT_TRUE(Shown(result().alreadyRetryUI)) << "the used continue";
}

TEST_F(ScreenTourTest, TheBossRouteClearsTheLastStageThroughTheController) {
    ASSERT_TRUE(Tour("result-boss")) << tour->waitingFor();
    EXPECT_TRUE(Shown(result().bossUI));
    // The boss stage has its own panel, and the ordinary clear panel must not show with it.
    EXPECT_FALSE(Shown(result().clearUI));
}

TEST_F(ScreenTourTest, TheDebugRouteShowsTheOverlaysOverTheHud) {
    ASSERT_TRUE(Tour("debug")) << tour->waitingFor();
    EXPECT_TRUE(gm->uiManager->debugToolsShown());
    EXPECT_EQ(hud().uIState(), State::PowerUp);
}

}  // namespace
}  // namespace tt::test
