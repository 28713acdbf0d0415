// The scene files the game ships, loaded as the app loads them: every object a designer set is
// there and wired, and the data passes the controller's own checks.
#include <gtest/gtest.h>

#include <string>

#include "GameFixture.h"
#include "game/StartSceneManager.h"
#include "platform/render/Camera.h"

namespace tt::test {
namespace {

using log::Level;
using log::ScopedLogCapture;
using ST = City::StageType;

// Runs the shipped scene files through the same LoadScene call with the asset roots pointed at the
// real assets folder. The roots are process-wide, so the constructor swaps them and the destructor
// puts them back; otherwise later tests would read shipped data.
class ShippedScenesTest : public GameFixture {
public:
    // Saved by a member initializer, so it runs after GameFixture's constructor and before this
    // class's own constructor body. What is kept is therefore the root that was in force for the
    // fixture, not the assets folder.
    std::string previousRoot = Resources::root();
    std::string previousSoundRoot = AudioClip::assetRoot();

    ShippedScenesTest() {
        // The shipped templates, not the fixture's stand-ins.
        Resources::UnloadAll();
        // The loaded templates are dropped before the root moves, so a path asked for later is
        // looked up under the assets folder.
        Resources::SetRoot(AssetsDir());
        AudioClip::SetAssetRoot(AssetsDir());
    }
    ~ShippedScenesTest() override {
        // The scene goes first, while the roots it was loaded with are still set, and before the
        // base class starts its own teardown.
        scene.reset();
        Resources::SetRoot(previousRoot);
        AudioClip::SetAssetRoot(previousSoundRoot);
    }

    // Climbs two folders up from the test data folder. The std::string around the macro is needed
    // because two char pointers cannot be added.
    static std::string AssetsDir() { return std::string(TT_TEST_DATA_DIR) + "/../../assets"; }

    /// Loads a shipped scene without running a frame; false when the file is unusable.
    bool LoadShipped(const char* name) {
        // Assigning builds the new scene before the old one is destroyed. The new one is made
        // active before LoadScene, so code that looks up the active scene during the load finds
        // this one.
        scene = std::make_unique<Scene>(name);
        Scene::SetActive(scene.get());
        return LoadScene(*scene, name);
    }
};

TEST_F(ShippedScenesTest, TheStartSceneHasItsIndicatorAndGauge) {
    // Installed before the load, so errors logged while the file is read are caught too.
    ScopedLogCapture capture;
    ASSERT_TRUE(LoadShipped("Start"));
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(capture.errors().empty()) << capture.errors().front();
    auto* starter = scene->FindObjectOfType<StartSceneManager>();
    ASSERT_NE(starter, nullptr);
    // ASSERT rather than EXPECT, because the next line dereferences the reference and a null one
    // would crash the run instead of failing the test.
    ASSERT_TRUE(starter->loading);
    EXPECT_FALSE(starter->loading->activeSelf()) << "hidden until the splash has finished";
    ASSERT_TRUE(starter->loadingGauge);
    EXPECT_FLOAT_EQ(starter->loadingGauge->value(), 0.0f);
    EXPECT_NE(scene->FindObjectOfType<Camera>(), nullptr);
}

TEST_F(ShippedScenesTest, TheMainSceneLoadsWithoutAnErrorAndWiresTheController) {
    ScopedLogCapture capture;
    ASSERT_TRUE(LoadShipped("MainGame"));
    EXPECT_TRUE(capture.errors().empty()) << capture.errors().front();
    // LoadShipped does not set gm, so it is fetched here for the checks below.
    gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    GameObject& controller = *gm->gameObject();
    EXPECT_NE(controller.GetComponent<StageDataLoader>(), nullptr);
    EXPECT_NE(controller.GetComponent<FireTypeManager>(), nullptr);
    EXPECT_NE(controller.GetComponent<LevelUpManager>(), nullptr);
    EXPECT_NE(controller.GetComponent<SkyBoxManager>(), nullptr);

    // Pairs a field's name with whether its reference resolves, so a failure names the unwired
    // field. The values are taken once, right after the load and before a frame has run.
    const std::pair<const char*, bool> wired[] = {
        {"mainCamera", static_cast<bool>(gm->mainCamera)},
        {"cannon", static_cast<bool>(gm->cannon)},
        {"targetPointCamera", static_cast<bool>(gm->targetPointCamera)},
        {"uiManager", static_cast<bool>(gm->uiManager)},
        {"clearEffectParticles", static_cast<bool>(gm->clearEffectParticles)},
        {"choisedFireUI", static_cast<bool>(gm->choisedFireUI)},
        {"choisedFireUICamera", static_cast<bool>(gm->choisedFireUICamera)},
        {"loadingPanel", static_cast<bool>(gm->loadingPanel)},
        {"gameStartAudio", static_cast<bool>(gm->gameStartAudio)},
        {"getCoinNumPrefab", static_cast<bool>(gm->getCoinNumPrefab)},
        {"defaultExplosion", static_cast<bool>(gm->defaultExplosion)},
    };
    // EXPECT keeps the loop going, so one run lists every field that is not wired.
    for (const auto& [field, set] : wired) EXPECT_TRUE(set) << field;
    EXPECT_NE(gm->mainCamera->GetComponent<Camera>(), nullptr);
    EXPECT_NE(gm->targetPointCamera->GetComponent<Camera>(), nullptr);
    EXPECT_NE(gm->choisedFireUICamera->GetComponent<Camera>(), nullptr);
    ASSERT_TRUE(gm->cannon);
    EXPECT_EQ(gm->cannon->followingCamera.get(), gm->mainCamera.get()) << "the cannon's shots steer the main camera";
    ASSERT_TRUE(gm->clearEffectParticles);
    EXPECT_NE(gm->clearEffectParticles->GetComponent<AudioSource>(), nullptr) << "the clear sound rides on the effect";
    EXPECT_FALSE(gm->loadingPanel->activeSelf());

    const StageDataLoader& loader = *controller.GetComponent<StageDataLoader>();
    // The emptiness check is needed beside the inner loop: a loop over an empty list would pass
    // without checking anything.
    for (ST type : {ST::BREAKEGE_RATIO_STAGE, ST::SNIPE_TARGET_STAGE, ST::BOSS_STAGE}) {
        EXPECT_FALSE(loader.GetStageDatas(type).empty()) << EnumText(type);
        for (const Ref<StageData>& entry : loader.GetStageDatas(type)) EXPECT_TRUE(entry) << EnumText(type);
    }
}

TEST_F(ShippedScenesTest, TheShippedDataPassesTheStartUpChecksAndTheTitleStandsOnAStage) {
    ASSERT_TRUE(LoadShipped("MainGame"));
    gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    // Starts after the load, so only messages from the first frame onwards are counted; load
    // errors belong to the test above.
    ScopedLogCapture capture;
    Frames(1);
    // Counts errors by the owner's prefix, so an error with some other text does not fail this
    // loop.
    for (const char* owner : {"GameManager:", "SkyBoxManager:", "StageDataLoader:"})
        EXPECT_EQ(capture.Count(Level::Error, owner), 0) << owner;
    EXPECT_EQ(gm->nowScene(), GameManager::Scene::TITLE);
    EXPECT_EQ(gm->stageTypes.back(), ST::BOSS_STAGE);
    ASSERT_TRUE(gm->city) << "a stage under the title";
    EXPECT_EQ(gm->city->clearType, ST::BREAKEGE_RATIO_STAGE);
    // The text stops at the opening bracket, so the count accepts whichever breakage index was
    // chosen while still requiring exactly one load.
    EXPECT_EQ(capture.Count(Level::Info, "ステージ読み込み：stageType：BREAKEGE_RATIO_STAGE["), 1);
    Frames(2);
    EXPECT_FALSE(gm->loadingPanel->activeSelf()) << "the panel goes once the stage stands";
}

}  // namespace
}  // namespace tt::test
