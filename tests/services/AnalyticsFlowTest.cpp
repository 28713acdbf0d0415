/*
 * Plays games through the real screens and compares the recorded analytics events, in order and in
 * full, with an expected list. Helpers force a stage's outcome by setting its block, target or
 * shell counts, then run the game until the result scene appears. After a stage loads, Calm moves
 * it away from its clear condition, and Clear or Fail then decides how it ends. One test also
 * installs a counting ad provider to show that the flow makes no call to it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../ui/ScreenFixture.h"
#include "services/ShowAd.h"

namespace tt::test {
namespace {

using S = GameManager::Scene;
using Ev = AnalyticsEventKind;

/// An ad provider that counts every call the game makes to it.
class SpyAd : public ShowAd {
public:
    // One total for all methods, since the test only asks whether anything was called. The
    // callbacks are dropped without being run, so a flow waiting for an ad's answer would not get
    // one from here.
    int calls = 0;
    void Initialize() override { ++calls; }
    void ShowBanner(bool) override { ++calls; }
    void PreLoad(std::function<void(bool)>) override { ++calls; }
    void Show(std::function<void(bool)>) override { ++calls; }
    void ShowReward(std::function<void(bool)>) override { ++calls; }
    /// Installs a provider for a scope.
    struct Installed {
        // Leaving the scope sets the provider to null instead of restoring an earlier one, so
        // these scopes do not nest. Copying is disabled because a copy's destructor would remove
        // the provider too early.
        explicit Installed(ShowAd* ad) { SetInstance(ad); }
        ~Installed() { SetInstance(nullptr); }
        Installed(const Installed&) = delete;
        Installed& operator=(const Installed&) = delete;
    };
};

/// Records the progress counter at each event, beside the fixture's own recorder.
struct ProgressRecorder : ScopedRecordingAnalytics {
    // Runs parallel to the recorded events: entry i holds the counter at event i, or -1 if there
    // was no GameManager.
    std::vector<int> progress;
    void Write(const AnalyticsEvent& event) override {
        ScopedRecordingAnalytics::Write(event);
        GameManager* gm = GameManager::Instance();
        progress.push_back(gm ? gm->progressCondtion : -1);
    }
};

// An empty name means the event must carry no name, not that the name goes unchecked.
struct Expected {
    Ev kind;
    std::optional<std::string> name;
    AnalyticsParams params;
};

/// Whole games on the shipped screens: the title tap after consent, the selection's start,
/// outcomes forced at the city, and the result screen's own buttons to go on.
class AnalyticsFlowTest : public ScreenFixture {
public:
    // The consent flag is seeded before the boot so that the screens start with it already stored.
    void SetUp() override {
        Seed([](Store& s) { s.SetInt("privacyPolicyFlg", 1); });
        BootScreens();
        Frames(1);
    }
    // A failed ASSERT in this and the other void helpers returns from the helper alone; the test
    // body carries on.
    void StartFromTheTitle() {
        TapAt({540, 200});
        ASSERT_TRUE(gm->choisedFireUI->gameObject()->activeSelf());
        StartGame();
        Calm();
    }
    /// The stage just loaded: far from its clear.
    void Calm() {
        // Both block and target counts are set whatever the stage's type, so callers need not know
        // which one decides the clear.
        SetBlocks(100, 0);
        gm->city->SetTargetNum(3, 3);
    }
    // A ratio stage gets its blocks at 100 of 100 and the gauge's clear action. Other types, the
    // boss stage included, are left with one target, which is then reported broken.
    void Clear() {
        if (gm->city->clearType == City::StageType::BREAKEGE_RATIO_STAGE) {
            SetBlocks(100, 100);
            hud().breakegeRatioGauge()->clearAction();
        } else {
            gm->city->SetTargetNum(1, 1);
            gm->city->OnTargetBroken();
        }
        ASSERT_TRUE(RunUntil([&] { return gm->nowScene() == S::RESULT; }));
    }
    // Leaves block and target counts alone, so it relies on an earlier Calm to keep the stage from
    // being cleared instead.
    void Fail() {
        gm->cannon->remainingShells = 1;
        EndShotAndWatch();
        hud().OnSnipeTouchAria({540, 960});
        ASSERT_TRUE(RunUntil([&] { return gm->nowScene() == S::RESULT; }));
    }
    // A part that does not exist yet counts as not shown, which lets RunUntil poll for it.
    bool Shown(const char* path) {
        GameObject* go = ResultPart(path);
        return go && go->activeInHierarchy();
    }
    void TapWhenShown(const char* path) {
        ASSERT_TRUE(RunUntil([&] { return Shown(path); }, 400)) << path;
        TapOn(*ResultPart(path));
    }
    /// From a clear result through its button to the next stage.
    void ClearAndGoOn() {
        // Goes through the normal stage's panel, so it does not suit the boss stage, whose result
        // has its own button. Calm comes after the extra frames so that it changes the new stage's
        // counts.
        Clear();
        TapWhenShown("NormalStagePanel/Clear/NoThanks");
        ASSERT_TRUE(RunUntil([&] { return gm->nowScene() == S::MAIN_GAME; }, 600));
        Frames(2);  // the next stage is loaded and in play
        Calm();
    }
    static void ExpectSequence(const tt::RecordingAnalytics& recorder, const std::vector<Expected>& expected) {
        const auto& events = recorder.events();
        // Stops here on a length mismatch, which keeps the indexing below within both lists.
        ASSERT_EQ(events.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            // Sequence numbers start at 1 and have no gaps, so the first event must be number 1.
            EXPECT_EQ(events[i].seq, static_cast<int64_t>(i + 1));
            EXPECT_EQ(events[i].kind, expected[i].kind);
            EXPECT_EQ(events[i].name, expected[i].name);
            EXPECT_EQ(events[i].params, expected[i].params);
            if (events[i].kind == Ev::AdOffer) {
                EXPECT_TRUE(events[i].rewarded);
                EXPECT_EQ(events[i].network, AdNetwork::Platform);
                EXPECT_EQ(events[i].placement, std::nullopt);
            }
        }
    }
};

TEST_F(AnalyticsFlowTest, StartClearTwoFailTheThird) {
    ProgressRecorder progress;
    StartFromTheTitle();
    ClearAndGoOn();
    ClearAndGoOn();
    Fail();
    // Waits for the sixth event, then runs 30 more frames so that a surplus seventh has time to
    // arrive and break the length check.
    ASSERT_TRUE(RunUntil([&] { return progress.events().size() >= 6; }, 300));
    Frames(30);
    ExpectSequence(progress, {{Ev::GameStart, std::nullopt, {}},
                    {Ev::LevelStart, "stage", {}},
                    {Ev::LevelUp, "stage", {}},
                    {Ev::LevelUp, "stage", {}},
                    {Ev::GameOver, std::nullopt, {}},
                    {Ev::AdOffer, std::nullopt, {{"failled", "retry"}}}});
    // A stage's level-up arrives before the counter moves past it.
    ASSERT_EQ(progress.progress.size(), 6u);
    // Entries 2 and 3 belong to the two LevelUp events in the list above.
    EXPECT_EQ(progress.progress[2], 0);
    EXPECT_EQ(progress.progress[3], 1);

    // The retried stage fails again: a game over, and no second offer.
    result().retryAction();
    // Checked with no frame in between: the retry returns to the game within the call itself.
    ASSERT_EQ(gm->nowScene(), S::MAIN_GAME);
    Calm();
    Fail();
    // Gives an unwanted second offer time to appear; the total must stay at the six earlier events
    // plus this game over.
    Frames(300);
    EXPECT_EQ(progress.events().size(), 7u);
    EXPECT_EQ(progress.events().back().kind, Ev::GameOver);
}

TEST_F(AnalyticsFlowTest, AWholeCycleEndsWithLevelCompleteAndNeverTouchesAnAdProvider) {
    // Declared before the installer, so it is destroyed after it: the provider is unset while the
    // spy still exists.
    Scene other;
    auto* spy = other.CreateObject("Spy")->AddComponent<SpyAd>();
    SpyAd::Installed installed(spy);
    StartFromTheTitle();
    // Clears all stages but the last; with five stages the loop runs four times and leaves the
    // boss.
    for (int i = 0; i + 1 < gm->playStageNum(); ++i) ClearAndGoOn();
    ASSERT_EQ(gm->city->clearType, City::StageType::BOSS_STAGE);
    Clear();
    TapWhenShown("Boss/NoThanks");
    ASSERT_TRUE(RunUntil(
        [&] {
            // The boss result may lead straight to the title or stop at the new fire type panel
            // first, so either one ends the wait.
            GameObject* next = ResultPart("NewFireTypeUI/ToNext");
            return gm->nowScene() == S::TITLE || (next && next->activeInHierarchy());
        },
        900));
    if (gm->nowScene() != S::TITLE) {
        Seconds(2.2f);
        TapOn(*ResultPart("NewFireTypeUI/ToNext"));
        ASSERT_TRUE(RunUntil([&] { return gm->nowScene() == S::TITLE; }, 600));
    }
    Frames(2);
    std::vector<Expected> expected{{Ev::GameStart, std::nullopt, {}}, {Ev::LevelStart, "stage", {}}};
    // The boss stage also counts as a LevelUp, ahead of the single LevelComplete. With five stages
    // that makes eight events in all.
    for (int i = 0; i < gm->playStageNum(); ++i) expected.push_back({Ev::LevelUp, "stage", {}});
    expected.push_back({Ev::LevelComplete, "stage", {}});
    ExpectSequence(analytics, expected);
    EXPECT_EQ(analytics.sentIn.back(), S::TITLE) << "sent once the title has been entered";
    EXPECT_EQ(spy->calls, 0) << "the compulsory advertisement points go straight on";
}

}  // namespace
}  // namespace tt::test
