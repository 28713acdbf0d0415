/*
 * Drives the controller through its scene changes and checks what each one leaves behind in
 * memory, on screen and in the save file. SceneFlow holds the steps that play a stage to a clear
 * or a failure. The parameterised test runs each Transition row in the same order: reach the
 * starting state, fire one event, let a few frames pass and compare. The start-up tests after it
 * look at what happens around the first frame, at the stored stage and consent, and at the order
 * of analytics events.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "GameFixture.h"
#include "platform/tween/TweenSystem.h"

namespace tt::test {
namespace {

using log::Level;
using log::ScopedLogCapture;
using S = GameManager::Scene;

// What the change does to the loaded stage: the same object is kept, another one is loaded, or
// none remains.
enum class CityAfter { Same, New, None };
enum class Layer { Title, MainGame, Result };

// Builds starting states and plays stages through the same calls as the game. The ASSERTs in these
// helpers only leave the helper itself, so a caller has to check HasFatalFailure before it relies
// on the state.
class SceneFlow : public GameFixture {
public:
    /// A breakage stage is cleared through its gauge and the result opens.
    void ClearBreakageStage() {
        SetBlocks(100, 70);  // 30 % left of a 40 % quota
        ASSERT_TRUE(RunUntil([&] { return gm->nowScene() == S::RESULT; }));
    }

    /// The boss stage (the last position) is cleared by its last target.
    void ClearBossStage() {
        // With one target left out of one, a single broken target is enough to clear the stage.
        gm->city->SetTargetNum(1, 1);
        gm->city->OnTargetBroken();
        ASSERT_TRUE(RunUntil([&] { return gm->nowScene() == S::RESULT; }));
    }

    /// The last shell is fired, watched, and the decisive tap finds the stage not cleared.
    void FailStage() {
        // With one shell left, this shot uses up the supply. The tap comes only after `isFireEnd`
        // is set, because that tap is what ends the stage as a failure.
        gm->cannon->remainingShells = 1;
        EndShotAndWatch();
        ASSERT_TRUE(gm->isFireEnd);
        hud().OnSnipeTouchAria({540, 960});
        ASSERT_TRUE(RunUntil([&] { return gm->nowScene() == S::RESULT; }));
    }

    /// The main game at `progress`, with a stage far from its clear: 100 standing blocks, or
    /// three targets left.
    void StartAt(int progress) {
        // Progress is seeded before Boot because the controller reads it while starting. The
        // blocks and the targets are both set below, so the helper works for either kind of stage.
        Seed([&](Store& s) { s.SetInt("progressCondition", progress); });
        Boot();
        StartGame();
        SetBlocks(100, 0);
        gm->city->SetTargetNum(3, 3);
    }

    // A failed EXPECT does not stop the function, so with several layers up it reports the failure
    // and still returns the first one in the order title, main game, result.
    Layer ShownLayer() {
        const bool t = title().gameObject()->activeSelf();
        const bool m = hud().gameObject()->activeSelf();
        const bool r = result().gameObject()->activeSelf();
        EXPECT_EQ(int(t) + int(m) + int(r), 1) << "exactly one layer is up";
        return t ? Layer::Title : m ? Layer::MainGame : Layer::Result;
    }

    /// Memory and the file agree on every key Save() writes.
    void ExpectStoreMatchesMemory() {
        Store disk = OnDisk();
        EXPECT_EQ(disk.GetInt("HaveCoin", -1), gm->haveCoin);
        EXPECT_EQ(disk.GetInt("progressCondition", -1), gm->progressCondtion);
        EXPECT_EQ(disk.GetInt("clearCount", -1), gm->clearCount);
        EXPECT_EQ(disk.GetInt("UnusedFireType", -1), GameManager::FireTypeList2Int(gm->unusedFiretypeList));
        // NONE_OR_NUM closes the enum, so the loop covers each kind before it, including one added
        // later.
        for (int i = 0; i < static_cast<int>(LevelUpManager::PowerUpType::NONE_OR_NUM); ++i) {
            auto kind = static_cast<LevelUpManager::PowerUpType>(i);
            EXPECT_EQ(disk.GetInt(LevelUpManager::SaveKey(kind), -1), gm->levelUpManager->GetLevel(kind));
        }
    }
};

// One row of the table: `from` reaches the starting state, `event` is the single step under test,
// and the other fields except the name are the state expected afterwards.
struct Transition {
    const char* name;
    std::function<void(SceneFlow&)> from;
    std::function<void(SceneFlow&)> event;
    S scene;
    int progress;
    int clearCount;
    CityAfter city;
    bool isRetryed;
    Layer layer;
    bool aimCamera;
    int skyIndex;
    const char* entryLine;
};

// GoogleTest finds this overload through the argument's namespace. Without it a failing row would
// be printed as raw bytes.
void PrintTo(const Transition& t, std::ostream* os) { *os << t.name; }

class GameManagerSceneTest : public SceneFlow, public ::testing::WithParamInterface<Transition> {};

TEST_P(GameManagerSceneTest, TransitionLandsInItsScene) {
    const Transition& t = GetParam();
    t.from(*this);
    // A fatal failure inside `from` returns only from the helper, so the test has to stop here
    // itself or it would fire the event from the wrong state.
    ASSERT_FALSE(HasFatalFailure());
    Ref<City> before = gm->city;
    // Opened after `from`, so entry lines logged on the way to the starting state cannot satisfy
    // the check for this event.
    ScopedLogCapture capture;
    t.event(*this);
    ASSERT_FALSE(HasFatalFailure());
    Frames(3);  // let loads and delayed steps settle

    EXPECT_EQ(gm->nowScene(), t.scene);
    EXPECT_EQ(gm->progressCondtion, t.progress);
    EXPECT_EQ(gm->clearCount, t.clearCount);
    switch (t.city) {
        // Two empty references would compare equal, so the test for `before` keeps a stage that
        // was never loaded from counting as the same one.
        case CityAfter::Same: EXPECT_TRUE(before && gm->city == before) << "the same city"; break;
        case CityAfter::New: EXPECT_TRUE(gm->city && !(gm->city == before)) << "a newly loaded city"; break;
        case CityAfter::None: EXPECT_FALSE(gm->city); break;
    }
    EXPECT_EQ(gm->isRetryed, t.isRetryed);
    EXPECT_EQ(ShownLayer(), t.layer);
    EXPECT_EQ(Find("TargetPointCamera") != nullptr, t.aimCamera) << "aim-point camera active";
    EXPECT_EQ(gm->skyBoxManager->skyBoxNumber(), t.skyIndex);
    EXPECT_GE(capture.Count(Level::Info, t.entryLine), 1) << t.entryLine;
    EXPECT_FALSE(Find("ClearEffect")) << "every entry switches the clear effect off";
    EXPECT_FALSE(store().HasPendingWrites()) << "every entry ends with a flushed save";
    ExpectStoreMatchesMemory();
}

// Shared starting points. Progress 0 is a breakage stage, 1 a snipe stage and 2 the boss stage, so
// each result is reached by the helper that fits its stage.
const auto AtTitle = [](SceneFlow& f) { f.Boot(); };
const auto InStage0 = [](SceneFlow& f) { f.StartAt(0); };
const auto InBossStage = [](SceneFlow& f) { f.StartAt(2); };
const auto AtClearResult = [](SceneFlow& f) {
    f.StartAt(0);
    f.ClearBreakageStage();
};
const auto AtBossResult = [](SceneFlow& f) {
    f.StartAt(2);
    f.ClearBossStage();
};
const auto AtFailureResult = [](SceneFlow& f) {
    f.StartAt(1);
    f.FailStage();
};

// A clear advances the progress on entering the result, 0 to 1, but the sky keeps index 0 until
// the next stage loads. A failure keeps the progress, and a retry keeps the city too. Returning to
// the title sets the progress to 0, and after the boss the clear count rises to 1. StartUp uses
// Load so that the first frame falls inside the event. The direct SceneChange to RESULT changes
// the scene but not the layer, so the main game stays up. Row names become test names and must be
// unique.
INSTANTIATE_TEST_SUITE_P(
    Table, GameManagerSceneTest,
    ::testing::Values(
        Transition{"StartUp", [](SceneFlow& f) { f.Load(); }, [](SceneFlow& f) { f.Frames(1); }, S::TITLE, 0, 0,
                   CityAfter::New, false, Layer::Title, false, 0, "InitializeScene TITLE from NONE_OR_NUM"},
        Transition{"SelectionStartsTheGame", AtTitle, [](SceneFlow& f) { f.StartGame(); }, S::MAIN_GAME, 0, 0,
                   CityAfter::Same, false, Layer::MainGame, true, 0, "InitializeScene MAIN_GAME from TITLE"},
        Transition{"QuotaReachedClears", InStage0, [](SceneFlow& f) { f.ClearBreakageStage(); }, S::RESULT, 1, 0,
                   CityAfter::Same, false, Layer::Result, false, 0, "InitializeScene RESULT from MAIN_GAME"},
        Transition{"ShellsUsedUpFails", [](SceneFlow& f) { f.StartAt(1); }, [](SceneFlow& f) { f.FailStage(); },
                   S::RESULT, 1, 0, CityAfter::Same, false, Layer::Result, false, 1,
                   "InitializeScene RESULT from MAIN_GAME"},
        Transition{"TitleButton", [](SceneFlow& f) { f.StartAt(1); },
                   [](SceneFlow& f) { f.hud().titleButtonAction(); }, S::TITLE, 0, 0, CityAfter::New, false,
                   Layer::Title, false, 0, "InitializeScene TITLE from MAIN_GAME"},
        Transition{"ClearContinuesToNextStage", AtClearResult, [](SceneFlow& f) { f.result().onNext(); },
                   S::MAIN_GAME, 1, 0, CityAfter::New, false, Layer::MainGame, true, 1,
                   "InitializeScene MAIN_GAME from RESULT"},
        Transition{"BossClearEndsTheCycle", AtBossResult, [](SceneFlow& f) { f.result().onEnd(false); }, S::TITLE,
                   0, 1, CityAfter::New, false, Layer::Title, false, 0, "InitializeScene TITLE from RESULT"},
        Transition{"FailureRetries", AtFailureResult, [](SceneFlow& f) { f.result().retryAction(); },
                   S::MAIN_GAME, 1, 0, CityAfter::Same, true, Layer::MainGame, true, 1,
                   "InitializeScene MAIN_GAME from RESULT"},
        Transition{"FailureBackToTitle", AtFailureResult, [](SceneFlow& f) { f.result().onEnd(false); }, S::TITLE,
                   0, 0, CityAfter::New, false, Layer::Title, false, 0, "InitializeScene TITLE from RESULT"},
        Transition{"DeleteSaveDataFromAStage", InBossStage, [](SceneFlow& f) { f.gm->DeleteSaveData(); }, S::TITLE,
                   0, 0, CityAfter::New, false, Layer::Title, false, 0, "InitializeScene TITLE from MAIN_GAME"},
        Transition{"SceneChangeToResult", InStage0, [](SceneFlow& f) { f.gm->SceneChange(S::RESULT, false); },
                   S::RESULT, 0, 0, CityAfter::Same, false, Layer::MainGame, false, 0,
                   "InitializeScene RESULT from MAIN_GAME"}),
    [](const ::testing::TestParamInfo<Transition>& row) { return std::string(row.param.name); });

// ---- Start-up ----------------------------------------------------------------------------

class GameManagerStartUpTest : public SceneFlow {};

TEST_F(GameManagerStartUpTest, PlatformSwitchesAndTheSelectionScreenAreSetBeforeTheFirstFrame) {
    Boot();
    EXPECT_FALSE(Input::multiTouchEnabled);
    ASSERT_NE(scene->FindSystem<TweenSystem>(), nullptr);
    EXPECT_EQ(scene->FindSystem<TweenSystem>()->tweenCapacity(), 250);
    EXPECT_EQ(scene->FindSystem<TweenSystem>()->sequenceCapacity(), 200);
    EXPECT_FALSE(Find("ChoisedFireUICamera")) << "the selection camera is off";
    EXPECT_FALSE(Find("ChoisedFireUI")) << "the selection screen is closed";
    EXPECT_EQ(gm->gameClearAudio.get(), gm->clearEffectParticles->GetComponent<AudioSource>());
    EXPECT_EQ(gm->defaultCameraPosition, Vec3(0, 5, -10));
    EXPECT_TRUE(Find("LoadingPanel")) << "the title's stage is still loading in the first frame";
    Frames(1);
    EXPECT_FALSE(Find("LoadingPanel"));
}

TEST_F(GameManagerStartUpTest, StoredMuteIsAppliedWithoutWritingAnything) {
    Seed([](Store& s) { s.SetInt("ChoisedSeOn", 0); });
    Boot();
    EXPECT_FALSE(gm->isSoundPlay());
    EXPECT_EQ(AudioListener::volume(), 0.0f);
    EXPECT_EQ(OnDisk().GetInt("ChoisedSeOn", -1), 0);
}

TEST_F(GameManagerStartUpTest, SelectionScreenSwitchesItsCameraThroughTheControllerSlots) {
    Boot();
    // One click opens the selection screen and sends both start events; the camera goes on with
    // the screen and off again when it hides.
    title().OnPanelClick();
    EXPECT_EQ(analytics.Count(AnalyticsEventKind::GameStart), 1);
    EXPECT_EQ(analytics.Count(AnalyticsEventKind::LevelStart, "stage"), 1);
    EXPECT_TRUE(Find("ChoisedFireUI"));
    EXPECT_TRUE(Find("ChoisedFireUICamera"));
    gm->choisedFireUI->Hide();
    EXPECT_FALSE(Find("ChoisedFireUICamera"));
}

TEST_F(GameManagerStartUpTest, TitleShowsTheStoredStageAndASecondStartShowsItAgain) {
    random.ranges = {1};
    Boot();
    Frames(1);
    const int stored = store().GetInt("LastPlayStage", -1);
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(gm->city->gameObject()->name, "BreakB");
    scene.reset();
    // The next draw would pick stage 0, so seeing BreakB again shows that the stored 1 was used.
    // The draw count stays at 1 over both starts.
    random.ranges = {0};
    SaveStore::OpenFile(dir.db());
    Boot();
    EXPECT_EQ(gm->city->gameObject()->name, "BreakB") << "the stored index wins over a new draw";
    EXPECT_EQ(random.rangeDraws, 1);
}

TEST_F(GameManagerStartUpTest, ConsentIsRecordedAtTheNextEntryAndTheDialogStaysAway) {
    Boot();
    ASSERT_TRUE(title().privacyPolicyHideAction);
    title().ClosePrivacyPolicyDialog();
    EXPECT_EQ(OnDisk().GetInt("privacyPolicyFlg", -1), 0) << "written, not flushed";
    StartGame();
    EXPECT_EQ(OnDisk().GetInt("privacyPolicyFlg", -1), 1) << "the scene entry flushed it";
    hud().titleButtonAction();
    EXPECT_FALSE(title().privacyPolicyHideAction) << "no dialog once accepted";
}

TEST_F(GameManagerStartUpTest, CycleEndSendsItsEventAfterTheTitleEntry) {
    StartAt(2);
    ClearBossStage();
    result().onEnd(false);
    // This has to be fatal, because `back()` on an empty list is undefined. The scene noted with
    // the last event shows that the controller was already at the title when it was sent.
    ASSERT_EQ(analytics.Count(AnalyticsEventKind::LevelComplete, "stage"), 1);
    EXPECT_EQ(analytics.sentIn.back(), S::TITLE);
    EXPECT_EQ(analytics.Count(AnalyticsEventKind::LevelUp, "stage"), 1);
}

}  // namespace
}  // namespace tt::test
