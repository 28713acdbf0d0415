/*
 * Checks which stage template the loader picks, what it records as the last stage and how the
 * controller shows the result. Most tests boot the game through GameFixture, then either call the
 * loader directly through LoadName or watch the city, the loading panel, the log and the stored
 * values. Draws come from the fixture's scripted random source unless a test clears the script.
 * Tests that alter the template lists before the first stage is built call Load and run the frames
 * themselves. The last two cover building a city straight from a StageData component.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameFixture.h"
#include "city/Building.h"
#include "platform/core/Random.h"

namespace tt::test {
namespace {

using log::Level;
using log::ScopedLogCapture;
using ST = City::StageType;
using S = GameManager::Scene;

class StageDataLoaderTest : public GameFixture {
public:
    /// Loads `type` straight from the loader and returns the copy's name ("" for none). The
    /// copy is removed again so loads do not pile up.
    std::string LoadName(ST type, std::optional<StageDataLoader::StageChoice> choice = std::nullopt) {
        // The type asked for decides the list, and choice may name an index; without one the
        // loader chooses for itself.
        auto [data, loadedType] = gm->stageDataLoader->LoadStageData(type, choice);
        if (!data) return {};
        EXPECT_EQ(loadedType, type);
        // Copied before the object is handed to Destroy, since the name belongs to that object.
        std::string name = data->gameObject()->name;
        scene->Destroy(data->gameObject());
        return name;
    }

    // Returns the loader's own list by reference, so a test can replace or clear its entries in
    // place.
    std::vector<Ref<StageData>>& Breakage() { return gm->GetComponent<StageDataLoader>()->breakegeRatioStageDatas; }
};

TEST_F(StageDataLoaderTest, ASingleTemplateLoadsEveryTime) {
    Boot();
    // With a single entry the rule against repeats has nothing else to offer, so three loads in a
    // row must give the same stage.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(LoadName(ST::BOSS_STAGE), "BossA");
}

TEST_F(StageDataLoaderTest, TwoTemplatesAlternateUnderRealDraws) {
    Boot();
    // Without the script, draws come from the seeded generator, which makes the run repeatable.
    GameRandom::ClearScript();
    Random::Seed(7);
    std::string previous = LoadName(ST::BREAKEGE_RATIO_STAGE);
    // With two templates, never repeating the last one means strict alternation, so a plain random
    // pick would almost surely fail within twenty loads.
    for (int i = 0; i < 20; ++i) {
        std::string next = LoadName(ST::BREAKEGE_RATIO_STAGE);
        EXPECT_NE(next, previous) << "load " << i;
        previous = next;
    }
}

TEST_F(StageDataLoaderTest, ALoadOfAnotherTypeInBetweenLiftsTheRule) {
    Boot();
    // Zeros ask for the first entry, so the third load wants BreakA again. It is accepted because
    // the name compared against is that of the latest load, TargetA, not the latest of the same
    // type.
    random.ranges = {0, 0, 0};
    EXPECT_EQ(LoadName(ST::BREAKEGE_RATIO_STAGE), "BreakA");
    EXPECT_EQ(LoadName(ST::SNIPE_TARGET_STAGE), "TargetA");
    EXPECT_EQ(LoadName(ST::BREAKEGE_RATIO_STAGE), "BreakA") << "the last name is now the target's";
}

TEST_F(StageDataLoaderTest, AListRepeatingOneTemplateEnds) {
    Boot();
    GameRandom::ClearScript();
    // Both entries carry the same name, so no draw can avoid a repeat. The loads must still return
    // instead of drawing forever.
    Breakage() = {Breakage()[0], Breakage()[0]};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(LoadName(ST::BREAKEGE_RATIO_STAGE), "BreakA");
}

TEST_F(StageDataLoaderTest, TheIndexComesFromTheStoredStageAndTheTypeFromThePosition) {
    Boot();
    // The choice says target stage 1, but only its index counts: the requested breakage type and
    // index 1 give BreakB, recorded as breakage 1.
    EXPECT_EQ(LoadName(ST::BREAKEGE_RATIO_STAGE, StageDataLoader::StageChoice{ST::SNIPE_TARGET_STAGE, 1}), "BreakB");
    EXPECT_EQ(gm->stageDataLoader->lastStageData, std::make_pair(ST::BREAKEGE_RATIO_STAGE, 1));

    // Through the controller: a stored target stage 1001 at a breakage position shows breakage 1.
    scene.reset();
    // Stored 1001 carries index 1 of the target type. The position asks for breakage, so stage 1
    // of that list is built and the value written back is plain 1.
    Seed([](Store& s) { s.SetInt("LastPlayStage", 1001); });
    ScopedLogCapture capture;
    Boot();
    EXPECT_EQ(gm->city->gameObject()->name, "BreakB");
    EXPECT_EQ(gm->city->clearType, ST::BREAKEGE_RATIO_STAGE);
    EXPECT_EQ(capture.Count(Level::Info, "ステージ読み込み：stageType：BREAKEGE_RATIO_STAGE[1]"), 1);
    EXPECT_EQ(store().GetInt("LastPlayStage", -1), 1) << "recorded as what was loaded";
}

TEST_F(StageDataLoaderTest, AnIndexPastTheListIsReportedAndFallsBackToARandomChoice) {
    Seed([](Store& s) { s.SetInt("LastPlayStage", 7); });
    // The one scripted draw serves the fallback: index 7 is past the end, so the loader reports
    // it, draws 1 and builds BreakB.
    random.ranges = {1};
    ScopedLogCapture capture;
    Boot();
    EXPECT_EQ(capture.Count(Level::Error, "ステージデータを読み込めませんでした：stageType：BREAKEGE_RATIO_STAGE[7]"), 1);
    ASSERT_TRUE(gm->city);
    EXPECT_EQ(gm->city->gameObject()->name, "BreakB");
}

TEST_F(StageDataLoaderTest, AnEmptyListBuildsNoCityHidesThePanelAndLeavesTheTitleUsable) {
    // Load leaves the first stage unbuilt, so the list can be emptied before the controller asks
    // for one.
    Load();
    Breakage().clear();
    ScopedLogCapture capture;
    Frames(1);
    EXPECT_FALSE(gm->city);
    EXPECT_FALSE(Find("LoadingPanel"));
    EXPECT_EQ(gm->nowScene(), S::TITLE);
    EXPECT_EQ(capture.Count(Level::Error, "ステージデータを読み込めませんでした：stageType：BREAKEGE_RATIO_STAGE"), 1);
    EXPECT_EQ(random.rangeDraws, 0) << "no draw from an empty range";
    // The default of -9 differs from the stored -1, so the check shows that -1 was really written
    // and the key is not just absent.
    EXPECT_EQ(store().GetInt("LastPlayStage", -9), -1);

    // The start button tries again, fails, and the game goes back to the title a frame later.
    capture.Clear();
    StartGame();
    Frames(1);
    EXPECT_EQ(gm->nowScene(), S::TITLE);
    EXPECT_EQ(capture.Count(Level::Info, "InitializeScene TITLE from MAIN_GAME"), 1);
    EXPECT_FALSE(Find("LoadingPanel"));
}

TEST_F(StageDataLoaderTest, ATemplateThatDidNotLoadGivesWayToAnotherOfTheSameType) {
    Boot();
    const Ref<StageData> good = Breakage().at(0);
    const std::string goodName = good->gameObject()->name;
    // Index 0 is an empty reference and index 1 a usable template, so a correct load can end only
    // at index 1.
    Breakage() = {Ref<StageData>(), good};
    // Runs the same loads twice: first with a choice that points at the empty entry, then with a
    // free draw that may or may not hit it. That is why the error is required only when a choice
    // is given.
    for (std::optional<StageDataLoader::StageChoice> choice :
         {std::optional<StageDataLoader::StageChoice>{{ST::BREAKEGE_RATIO_STAGE, 0}},
          std::optional<StageDataLoader::StageChoice>{}}) {
        ScopedLogCapture capture;
        for (int i = 0; i < 6; ++i) EXPECT_EQ(LoadName(ST::BREAKEGE_RATIO_STAGE, choice), goodName);
        if (choice) {
            EXPECT_GE(capture.Count(Level::Error, "ステージデータを読み込めませんでした：stageType：BREAKEGE_RATIO_STAGE[0]"), 1);
        }
    }
    EXPECT_EQ(gm->stageDataLoader->lastStageData.second, 1) << "the stage actually built is the one recorded";
}

TEST_F(StageDataLoaderTest, AMissingTemplateIsNotRecordedAsTheLastStage) {
    Load();
    // One empty entry leaves no other template to fall back on, unlike the test above.
    Breakage() = {Ref<StageData>()};
    ScopedLogCapture capture;
    Frames(1);
    EXPECT_FALSE(gm->city);
    EXPECT_GE(capture.Count(Level::Error, "ステージデータを読み込めませんでした：stageType：BREAKEGE_RATIO_STAGE[0]"), 1);
    // Read from the saved file rather than from memory, because that is what a restarted game
    // would see.
    EXPECT_EQ(OnDisk().GetInt("LastPlayStage", -9), -1) << "a restart must not retry a stage that was never built";
}

TEST_F(StageDataLoaderTest, PanelStaysOneFrameOrTwoWhenTheOldCityGoesFirst) {
    Load();
    Frames(1);
    // The first load has no old city to clear, so the panel is up for the frame of the load and
    // gone after the next.
    EXPECT_TRUE(Find("LoadingPanel")) << "up in the frame of the load";
    ASSERT_TRUE(gm->city);
    Frames(1);
    EXPECT_FALSE(Find("LoadingPanel"));

    StartGame();
    // Held separately because the controller drops its own reference at once; this one shows when
    // the object itself is destroyed.
    Ref<City> old = gm->city;
    hud().titleButtonAction();
    EXPECT_FALSE(gm->city) << "the old city is let go at once";
    EXPECT_TRUE(Find("LoadingPanel"));
    // The first frame after the button removes the old city and builds the new one, with the panel
    // still up; the next frame hides it. A change of stage therefore takes one frame more than a
    // first load.
    Frames(1);
    EXPECT_FALSE(old) << "gone before the new one is built";
    ASSERT_TRUE(gm->city);
    EXPECT_TRUE(Find("LoadingPanel"));
    Frames(1);
    EXPECT_FALSE(Find("LoadingPanel"));
}

TEST_F(StageDataLoaderTest, NightPositionsBuildTheCityAndItsStageDataIsDisabled) {
    // Moves the progress to a position whose stage is a boss, so BossA is expected instead of a
    // breakage stage.
    Seed([](Store& s) { s.SetInt("progressCondition", 2); });
    Boot();
    ASSERT_TRUE(gm->city);
    EXPECT_EQ(gm->city->gameObject()->name, "BossA");
    EXPECT_EQ(gm->city->gameObject()->parent(), gm->gameObject()) << "the city hangs under the controller";
    ASSERT_TRUE(gm->city->buildingsParent);
    EXPECT_EQ(gm->city->buildingsParent->name, "Buildings");
    EXPECT_FALSE(gm->city->GetComponent<StageData>()->enabled());
}

// ---- The authoring form -------------------------------------------------------------------

TEST_F(StageDataLoaderTest, TheToolFormBuildsBesideEachPlaceholderAndLeavesAPlainCity) {
    Resources::AddFromText("Prefabs/Stages/Tool", R"({"name": "Tool", "components": [{"type": "StageData"}],
        "children": [{"name": "Block", "children": [
                        {"name": "Placeholder", "position": [4, 0, 0], "components": [{"type": "InstantBuilding"}]}]},
                     {"name": "Placeholder", "active": false, "components": [{"type": "InstantBuilding"}]}]})");
    // The tool form needs a tree that stands in a scene, so the template is instantiated into a
    // fresh one without the game controller.
    scene = std::make_unique<Scene>("Tool");
    GameObject* root = scene->Instantiate(*Resources::Load("Prefabs/Stages/Tool"));
    City* city = root->GetComponent<StageData>()->CreateCityOnTool();
    ASSERT_NE(city, nullptr);
    EXPECT_EQ(root->name, "City");
    EXPECT_EQ(root->GetComponent<City>(), city);
    EXPECT_EQ(root->GetComponent<StageData>(), nullptr) << "removed at once, not at a frame's end";
    EXPECT_EQ(root->transform.Find("Buildings"), nullptr) << "no Buildings object in the tool form";

    // The building is added to the placeholder's own parent, here Block, so Block's children
    // become the placeholder at index 0 and the building at index 1.
    GameObject& block = root->transform.Find("Block")->gameObject();
    ASSERT_EQ(block.children().size(), 2u) << "the building stands beside its placeholder";
    GameObject& built = *block.children()[1];
    EXPECT_NE(built.GetComponent<Building>(), nullptr);
    EXPECT_EQ(built.name, "Placeholder");
    EXPECT_EQ(built.transform.position(), Vec3(4, 0, 0));
    // Three children: Block, the inactive placeholder and the building made for it.
    EXPECT_EQ(root->children().size(), 3u) << "the inactive placeholder builds as well";
}

TEST_F(StageDataLoaderTest, TheToolFormRefusesATreeOutsideAScene) {
    // The template is used directly and was never instantiated into a scene, so the call must
    // return null, log the reason and leave the StageData component in place.
    GameObject* t = Resources::AddFromText("Prefabs/Stages/Loose", StageTemplate("Loose"));
    ScopedLogCapture capture;
    EXPECT_EQ(t->GetComponent<StageData>()->CreateCityOnTool(), nullptr);
    EXPECT_EQ(capture.Count(Level::Error, "needs the stage in a scene"), 1);
    EXPECT_NE(t->GetComponent<StageData>(), nullptr);
}

}  // namespace
}  // namespace tt::test
