/*
 * Checks that scenes load from JSON over several frames, take over only when complete, and leave
 * the running scene in place on failure. The tests write scene and prefab files into a temporary
 * resource root, start a load and drive it with manager.Frame. AwakeCounter, created by name from
 * the JSON, shows through its static count when objects come to life. The manager and the resource
 * root are shared state, so each test starts from an empty scene and TearDown restores both.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/data/Resources.h"
#include "platform/scene/SceneManager.h"

namespace tt::test {
namespace {

class AwakeCounter : public Component {
    TT_COMPONENT(AwakeCounter)
public:
    // Static because the loader creates the components and the test holds no pointer to them;
    // SetUp must reset it.
    static inline int awakes = 0;
    Ref<GameObject> other;
    template <class V>
    void Fields(V& v) {
        v("other", other);
    }
    void Awake() override { ++awakes; }
};
TT_REGISTER_COMPONENT(AwakeCounter);

struct SceneManagerTest : ::testing::Test {
    // The process id keeps test processes running side by side out of each other's files.
    std::filesystem::path root = std::filesystem::temp_directory_path() / ("tt-scenes-" + std::to_string(getpid()));
    // Read when the fixture is constructed, before SetUp changes the root.
    std::string previousRoot = Resources::root();
    SceneManager& manager = SceneManager::Get();

    void SetUp() override {
        std::filesystem::create_directories(root / "scenes");
        std::filesystem::create_directories(root / "Resources" / "Prefabs");
        Resources::SetRoot(root.string());
        AwakeCounter::awakes = 0;
        // A small budget per frame forces a large scene to spread over many frames.
        manager.SetUnitBudget(4);
        manager.CreateEmpty("Start");
    }
    void TearDown() override {
        manager.Reset();
        Resources::UnloadAll();
        Resources::SetRoot(previousRoot);
        std::filesystem::remove_all(root);
    }
    void Write(const std::filesystem::path& rel, const std::string& text) {
        std::ofstream(root / rel) << text;
    }
};

TEST_F(SceneManagerTest, LargeSceneLoadsOverSeveralFramesAndAwakesOnlyAtTheSwitch) {
    Write("Resources/Prefabs/Crate.json", R"({"name": "Crate", "components": [{"type": "AwakeCounter"}]})");
    // Anchor refers to an object that comes last in the file, so the reference can only be
    // resolved once the later objects exist.
    std::string objects = R"({"name": "Anchor", "components": [{"type": "AwakeCounter", "other": {"ref": "Last"}}]})";
    for (int i = 0; i < 1998; ++i) objects += R"(, {"template": "Prefabs/Crate", "name": "Crate)" + std::to_string(i) + "\"}";
    objects += R"(, {"name": "Last"})";
    Write("scenes/Big.json", "{\"objects\": [" + objects + "]}");

    Scene* start = manager.activeScene();
    auto op = manager.LoadSceneAsync("Big");
    float last = 0.0f;
    int frames = 0;
    // The frame limit turns a load that never finishes into a failed test instead of a hang.
    while (!op->isDone() && frames < 1000) {
        manager.Frame(1.0f / 60.0f);
        ++frames;
        // The finishing frame also makes the switch, so the checks below, which describe the
        // waiting state, no longer apply.
        if (op->isDone()) break;
        EXPECT_GE(op->progress(), last) << "progress never runs backwards";
        EXPECT_LE(op->progress(), 0.9f);
        EXPECT_EQ(AwakeCounter::awakes, 0) << "no creation call before the switch";
        EXPECT_EQ(manager.activeScene(), start);
        last = op->progress();
    }
    ASSERT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed());
    EXPECT_GT(frames, 5) << "the load is spread over frames";
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    Scene* big = manager.activeScene();
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->name(), "Big");
    EXPECT_EQ(Scene::Active(), big);
    EXPECT_EQ(big->roots().size(), 2000u);
    // Anchor and the 1998 crates carry the counter; Last makes up the 2000 roots but has none.
    EXPECT_EQ(AwakeCounter::awakes, 1999);
    EXPECT_EQ(big->Find("Anchor")->GetComponent<AwakeCounter>()->other.get(), big->Find("Last"));
}

TEST_F(SceneManagerTest, MissingOrBrokenSceneFailsAndKeepsTheRunningOne) {
    // Valid JSON of the wrong shape: objects is a number, not a list. Nowhere has no file at all.
    Write("scenes/Broken.json", "{\"objects\": 3}");
    for (const char* name : {"Nowhere", "Broken"}) {
        // A fresh capture per name, so the first scene's error cannot satisfy the second one's
        // check.
        log::ScopedLogCapture capture;
        Scene* start = manager.activeScene();
        auto op = manager.LoadSceneAsync(name);
        for (int i = 0; i < 5 && !op->isDone(); ++i) manager.Frame(1.0f / 60.0f);
        EXPECT_TRUE(op->isDone()) << name;
        EXPECT_TRUE(op->failed()) << name;
        EXPECT_EQ(manager.activeScene(), start) << name;
        EXPECT_GE(capture.Count(log::Level::Error, std::string("scene ") + name + " not loaded"), 1) << name;
        EXPECT_TRUE(manager.loadFailed()) << name << ": the app ends the run on this";
    }
    Write("scenes/Tiny.json", R"({"objects": []})");
    auto next = manager.LoadSceneAsync("Tiny");
    // Checked before any frame runs, so starting the load is itself what clears the flag.
    EXPECT_FALSE(manager.loadFailed()) << "a new load starts clean";
    for (int i = 0; i < 5 && !next->isDone(); ++i) manager.Frame(1.0f / 60.0f);
    EXPECT_FALSE(manager.loadFailed());
}

TEST_F(SceneManagerTest, SmallSceneSwitchesInTheFrameOfItsLastUnit) {
    Write("scenes/Tiny.json", R"({"objects": [{"name": "Only", "components": [{"type": "AwakeCounter"}]}]})");
    // Enough for the whole scene at once, so one frame must both load it and switch.
    manager.SetUnitBudget(100);
    auto op = manager.LoadSceneAsync("Tiny");
    manager.Frame(1.0f / 60.0f);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(AwakeCounter::awakes, 1);
    EXPECT_TRUE(manager.LoadScene("Tiny")) << "the synchronous form too";
    // Loading the same scene again builds new objects, which awake before LoadScene returns.
    EXPECT_EQ(AwakeCounter::awakes, 2);
}

}  // namespace
}  // namespace tt::test
