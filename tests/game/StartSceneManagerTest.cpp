/*
 * Checks the start scene's run: wait for the splash, show the loading indicator, load MainGame
 * over several frames while the gauge follows, then switch scenes. The fixture builds the start
 * scene by hand and writes a MainGame file of a chosen size to a temporary folder. Tests drive
 * everything through SceneManager::Frame, with a small unit budget so that the load can be watched
 * in progress. CreationCounter shows when the loaded objects receive their creation calls.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/PlatformCalls.h"
#include "game/StartSceneManager.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/data/Resources.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"

namespace tt::test {
namespace {

constexpr float STEP = 1.0f / 60.0f;

// Counts Awake calls in a static shared by all instances, so the fixture must reset it before a
// test. It is registered so that the written scene file can name it as a component type.
class CreationCounter : public Component {
    TT_COMPONENT(CreationCounter)
public:
    static inline int created = 0;
    void Awake() override { ++created; }
};
TT_REGISTER_COMPONENT(CreationCounter);

struct StartSceneManagerTest : ::testing::Test {
    // The process id keeps test processes running at the same time out of one another's folder.
    std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("tt_start_" + std::to_string(::getpid()));
    std::string previousRoot = Resources::root();
    SceneManager& manager = SceneManager::Get();
    Ref<StartSceneManager> starter;
    Ref<GameObject> loading;
    Ref<Slider> gaugeSlider;

    StartSceneManagerTest() {
        std::filesystem::create_directories(root / "scenes");
        Resources::SetRoot(root.string());
        CreationCounter::created = 0;
        // A small budget spreads the load over many frames; with a large one the switch could come
        // before a test sees any progress.
        manager.SetUnitBudget(4);
        Scene& start = manager.CreateEmpty("Start");
        loading = start.CreateObject("Loading");
        loading->SetActive(false);
        // The component is made on its own and its references are filled in before it is attached,
        // so they are already set when its first callback runs.
        auto made = std::make_unique<StartSceneManager>();
        made->loading = loading;
        GameObject* gaugeObject = start.CreateObject("Gauge", loading.get());
        gaugeObject->AddComponent<RectTransform>();
        gaugeSlider = gaugeObject->AddComponent<Slider>();
        made->loadingGauge = gaugeSlider;
        starter = static_cast<StartSceneManager*>(start.CreateObject("StartSceneManager")->AttachComponent(std::move(made)));
    }
    ~StartSceneManagerTest() override {
        // The splash hooks and the manager outlive the fixture. The hooks set in a test capture
        // its local variables by reference, so they must be cleared before another test polls
        // them.
        PlatformCalls::SetSplash({}, {});
        manager.Reset();
        Resources::UnloadAll();
        Resources::SetRoot(previousRoot);
        std::filesystem::remove_all(root);
    }

    // Writes a scene with the given number of objects, each holding one CreationCounter, so the
    // final count equals the number of objects. The comma goes before every entry except the
    // first, which keeps the JSON valid.
    void WriteMainGame(int objects) {
        std::string list;
        for (int i = 0; i < objects; ++i)
            list += std::string(i ? ", " : "") + R"({"name": "O)" + std::to_string(i) +
                    R"(", "components": [{"type": "CreationCounter"}]})";
        std::ofstream(root / "scenes" / "MainGame.json") << "{\"objects\": [" << list << "]}";
    }
};

TEST_F(StartSceneManagerTest, GaugeIsFullAtNinetyPercent) {
    // The gauge is progress divided by 0.9 and held between 0 and 1: 0.45 gives 0.5, 1.0 would
    // give about 1.11 and is cut to 1, and -0.2 is raised to 0.
    const std::pair<float, float> table[] = {{0.0f, 0.0f}, {0.45f, 0.5f}, {0.9f, 1.0f}, {1.0f, 1.0f}, {-0.2f, 0.0f}};
    for (auto [progress, gauge] : table) EXPECT_FLOAT_EQ(StartSceneManager::GaugeValue(progress), gauge) << progress;
}

TEST_F(StartSceneManagerTest, AFinishedSplashShowsTheIndicatorInTheFirstFrame) {
    WriteMainGame(1000);  // big enough that the switch is frames away
    manager.Frame(STEP);
    ASSERT_TRUE(loading);
    EXPECT_TRUE(loading->activeSelf());
    ASSERT_TRUE(starter);
    EXPECT_TRUE(starter->async) << "the load has started";
}

TEST_F(StartSceneManagerTest, TheIndicatorWaitsForTheSplash) {
    WriteMainGame(1000);
    int polls = 0;
    bool started = false;
    // The second hook answers true from its fourth call. At one poll a frame, the first three
    // frames see an unfinished splash and the fourth shows the indicator.
    PlatformCalls::SetSplash([&] { started = true; }, [&] { return ++polls > 3; });
    manager.Frame(STEP);
    EXPECT_TRUE(started);
    ASSERT_TRUE(loading);
    EXPECT_FALSE(loading->activeSelf());
    manager.Frame(STEP);
    manager.Frame(STEP);
    EXPECT_FALSE(loading->activeSelf());
    manager.Frame(STEP);
    ASSERT_TRUE(loading);
    EXPECT_TRUE(loading->activeSelf());
    EXPECT_EQ(CreationCounter::created, 0) << "the load began only after the splash";
}

TEST_F(StartSceneManagerTest, ALargeMainSceneLoadsOverSeveralFramesBeforeAnyCreationCall) {
    WriteMainGame(2000);
    manager.Frame(STEP);
    ASSERT_TRUE(starter && starter->async);
    // Copied out of the component, because the starter is destroyed at the switch while the loop
    // still has to ask whether the load is done.
    auto op = starter->async;
    float lastGauge = 0.0f;
    int frames = 0;
    // The frame limit ends the loop if the load never finishes; the isDone check after it then
    // fails the test instead of hanging it.
    while (!op->isDone() && frames < 2000) {
        EXPECT_LE(op->progress(), 0.9f);
        EXPECT_EQ(CreationCounter::created, 0) << "no creation call before the switch";
        ASSERT_TRUE(starter) << "the start scene lives until the switch";
        EXPECT_GE(starter->gaugeValue(), lastGauge) << "the gauge never runs backwards";
        EXPECT_LE(starter->gaugeValue(), 1.0f);
        ASSERT_TRUE(gaugeSlider);
        EXPECT_FLOAT_EQ(gaugeSlider->value(), starter->gaugeValue()) << "the slider shows the gauge";
        lastGauge = starter->gaugeValue();
        manager.Frame(STEP);
        ++frames;
    }
    ASSERT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed());
    // More than five frames shows that the work was really spread out and not done in one go.
    EXPECT_GT(frames, 5);
    EXPECT_GT(lastGauge, 0.5f) << "the gauge followed the load";
    EXPECT_FALSE(starter) << "the start scene is gone";
    EXPECT_EQ(manager.activeScene()->name(), "MainGame");
    // All creation calls arrive with the switch: the count was 0 on every pass of the loop and is
    // now one per object.
    EXPECT_EQ(CreationCounter::created, 2000);
}

}  // namespace
}  // namespace tt::test
