// What survives a run that ends by SIGKILL (a crash, the system killing the app), a normal
// exit and going to the background. The run is a forked child; the restart is this process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "GameFixture.h"
#include "platform/input/AppEvents.h"

namespace tt::test {
namespace {

using S = GameManager::Scene;

class GameManagerRestartTest : public GameFixture {
public:
    /// Runs `run` in a child process that is then killed with SIGKILL. The store is closed
    /// around the fork: a database connection must not cross it.
    void RunKilled(const std::function<void()>& run) {
        SaveStore::Close();
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            SaveStore::OpenFile(dir.db());
            run();
            ::raise(SIGKILL);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended on its own";
        SaveStore::OpenFile(dir.db());
    }

    bool ConsentDialogShown() { return static_cast<bool>(title().privacyPolicyHideAction); }
};

TEST_F(GameManagerRestartTest, ConsentWithoutAFlushIsLost) {
    RunKilled([&] {
        Boot();
        title().ClosePrivacyPolicyDialog();
    });
    Boot();
    EXPECT_TRUE(ConsentDialogShown()) << "asked again";
}

TEST_F(GameManagerRestartTest, ConsentIsKeptAfterASceneEntryANormalExitOrTheBackground) {
    const std::pair<const char*, std::function<void(GameManagerRestartTest&)>> ends[] = {
        {"scene entry", [](GameManagerRestartTest& f) { f.StartGame(); }},
        {"normal exit", [](GameManagerRestartTest& f) { f.scene.reset(); }},
        {"background", [](GameManagerRestartTest&) { AppEvents::Pause(); }},
    };
    for (const auto& [name, end] : ends) {
        SCOPED_TRACE(name);
        scene.reset();
        Seed([](Store& s) { s.DeleteAll(); });
        RunKilled([&] {
            Boot();
            title().ClosePrivacyPolicyDialog();
            gm->haveCoin = 500;  // memory only: neither exit nor background saves
            end(*this);
        });
        Boot();
        EXPECT_FALSE(ConsentDialogShown());
        EXPECT_EQ(gm->playerCoin(), std::string(name) == "scene entry" ? 500 : 0);
    }
}

TEST_F(GameManagerRestartTest, KilledMidStageRestartsAtTheTitleWithTheEntrysProgressCoinsAndStage) {
    Seed([](Store& s) {
        s.SetInt("progressCondition", 1);
        s.SetInt("HaveCoin", 300);
    });
    RunKilled([&] {
        Boot();
        StartGame();
        gm->CoinGet(50, true);  // mid-stage coins wait for the next entry
        gm->progressCondtion = 2;
    });
    Boot();
    EXPECT_EQ(gm->nowScene(), S::TITLE);
    EXPECT_EQ(gm->progressCondtion, 1);
    EXPECT_EQ(gm->playerCoin(), 300);
    ASSERT_TRUE(gm->city);
    EXPECT_EQ(gm->city->gameObject()->name, "TargetA");
    EXPECT_EQ(store().GetInt("LastPlayStage", -1), 1000);
}

TEST_F(GameManagerRestartTest, KilledAfterAClearShowsANewlyChosenStage) {
    RunKilled([&] {
        Boot();
        StartGame();
        SetBlocks(100, 70);
        hud().breakegeRatioGauge()->clearAction();
        Seconds(gm->clearWaitTime);
    });
    ASSERT_EQ(OnDisk().GetString("LastPlayStage", "?"), "") << "the child reached the clear result";
    random.rangeDraws = 0;
    Boot();
    EXPECT_EQ(gm->progressCondtion, 1) << "the clear result's entry saved the new position";
    EXPECT_EQ(random.rangeDraws, 1) << "a new stage was drawn";
    ASSERT_TRUE(gm->city);
    EXPECT_EQ(gm->city->clearType, City::StageType::SNIPE_TARGET_STAGE);
}

TEST_F(GameManagerRestartTest, SoundSwitchedOffStaysOff) {
    RunKilled([&] {
        Boot();
        gm->SoundOnOff(false);
    });
    Boot();
    EXPECT_FALSE(gm->isSoundPlay());
    EXPECT_EQ(AudioListener::volume(), 0.0f);
}

}  // namespace
}  // namespace tt::test
