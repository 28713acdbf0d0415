/*
 * Checks how a building passes its tuning to its blocks, clamps loaded values, measures movement,
 * lays out and sets up its children, and how placeholders are swapped for buildings made from
 * templates. Each test first calls LoadCity, which fills the fixture's scene, controller and city
 * pointers, then adds objects or registers template text under a resource path. Nothing has
 * started at that point, so tests that read a building's block list run a frame first, while
 * layout, pose and template creation are checked directly after the call.
 */
#include <gtest/gtest.h>

#include <string>

#include "CityFixture.h"
#include "city/InstantBuilding.h"
#include "game/StageData.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshRenderer.h"

namespace tt::test {
namespace {

using log::Level;
using log::ScopedLogCapture;

// Compares each component on its own with an absolute tolerance of 1e-4. A failure is reported
// from inside this helper, so the label in `what` is what tells apart several calls in one test.
void ExpectNear(const Vec3& actual, const Vec3& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// AddBuilding runs the lambda before it creates the blocks, and no frame has run by then, so the
// values are in place before anything starts. Each differs from its neighbours, so a field copied
// into the wrong place would show up.
TEST_F(CityFixture, TheBuildingsTuningReachesItsBlocksAndOnlyThem) {
    LoadCity();
    Resources::AddFromText("Prefabs/Explosions/Test",
                           R"({"name": "Boom", "components": [{"type": "Explosion"}]})");
    // Set before the first frame because the blocks are expected to hold this prefab once they
    // have started; the building itself is given none.
    gm->defaultExplosion = Resources::Load("Prefabs/Explosions/Test");
    Building* b = AddBuilding("B", Vec3(0), {2, 1, 1}, Vec3(1), [](Building& t) {
        t.chainClashRatio = 0.25f;
        t.instantlyDeleteRatio = 0.6f;
        t.getCoinNum = 7;
        t.explosionRatio = 2.5f;
        t.explosionBlockPower = 120.0f;
    });
    scene->CreateObject("Antenna", b->gameObject());  // not a block
    Frames(1);
    // The root has three children, two grid blocks and the antenna, so a count of 2 shows that
    // children without a BuildingBlock are left out. These are ASSERTs because the loop below
    // would pass without checking anything on an empty list.
    ASSERT_EQ(b->blockNum(), 2);
    ASSERT_EQ(b->blocks().size(), 2u);
    for (const Ref<BuildingBlock>& block : b->blocks()) {
        EXPECT_EQ(block->chainClashRatio, 0.25f);
        EXPECT_EQ(block->instantlyDeleteRatio, 0.6f);
        EXPECT_EQ(block->getCoinNum, 7);
        EXPECT_EQ(block->explosionRatio, 2.5f);
        EXPECT_EQ(block->explosionBlockPower, 120.0f);
        EXPECT_TRUE(block->explosionPrefab == gm->defaultExplosion)
            << "the controller's, when the building has none";
    }
}

// Four fields lie outside their range and must land on the nearest bound: 1.5 becomes 1, while
// -0.2, -3 and -10 become 0. The template leaves out explosionRatio, so its default of 0.3 must
// come through unchanged.
TEST_F(CityFixture, EditorValuesOutOfRangeAreClampedWithALineEach) {
    LoadCity();
    Resources::AddFromText("Prefabs/Buildings/Odd",
                           R"({"name": "Odd", "components": [{"type": "Building",
        "chainClashRatio": 1.5, "instantlyDeleteRatio": -0.2, "getCoinNum": -3, "explosionBlockPower": -10}]})");
    // Opened after the template is registered and before it is instantiated, so the counts below
    // cover the lines logged while the component is created from its data.
    ScopedLogCapture capture;
    const Building* b =
        scene->Instantiate(*Resources::Load("Prefabs/Buildings/Odd"))->GetComponent<Building>();
    EXPECT_EQ(b->chainClashRatio, 1.0f);
    EXPECT_EQ(b->instantlyDeleteRatio, 0.0f);
    EXPECT_EQ(b->getCoinNum, 0);
    EXPECT_EQ(b->explosionBlockPower, 0.0f);
    EXPECT_EQ(b->explosionRatio, 0.3f) << "a valid value is kept";
    // One line for each of the four bad fields, carrying the object's name; the next check makes
    // sure they are not four lines about the same field.
    EXPECT_EQ(capture.Count(Level::Error, "Odd: Building."), 4);
    EXPECT_EQ(capture.Count(Level::Error, "chainClashRatio"), 1);
}

TEST_F(CityFixture, MovinRatioCountsMovingBlocksAndIsZeroWithoutBlocks) {
    LoadCity();
    Building* b = AddBuilding("B", Vec3(0, 20, 0), {4, 1, 1});
    // A building with no children, where dividing moving blocks by all blocks would be 0 / 0; the
    // ratio has to be 0 instead.
    GameObject* emptyRoot = scene->CreateObject("Empty", city->buildingsParent.get());
    Building* empty = emptyRoot->AddComponent<Building>();
    StartCity();
    EXPECT_EQ(empty->movinRatio(), 0.0f);
    EXPECT_EQ(b->movinRatio(), 0.0f);
    for (int i : {0, 1}) {
        // AddBlock creates its bodies kinematic, so the block is released before it is given a
        // speed. That speed is 5 above the controller's moving threshold, which keeps the result
        // clear of the boundary.
        BlockOf(*b, i).KinematicOff(true);
        BlockOf(*b, i).rigid->SetVelocity(Vec3(0, 0, gm->judgeIsMovingLine + 5.0f));
    }
    // Two of four blocks move, giving 2 / 4 = 0.5. No frame runs after the speeds are set, so the
    // ratio has to reflect the bodies as they are at the call. The city then averages (0.5 + 0) /
    // 2 = 0.25, per building and not per block.
    EXPECT_FLOAT_EQ(b->movinRatio(), 0.5f);
    EXPECT_FLOAT_EQ(city->movingRatio(), 0.25f)
        << "the mean over both buildings, the empty one at 0";
}

// The mesh is a cube scaled to 4 x 6 x 2 and cut into 2 x 3 x 1 slices, so each cell measures 2 x
// 2 x 2. Here the root is the centre of the grid, unlike in AddBuilding, where it sits at the
// base.
TEST_F(CityFixture, AlignmentLaysTheChildrenOutAsAGridFillingTheMesh) {
    LoadCity();
    GameObject* root = scene->CreateObject("B");
    root->transform.SetPosition(Vec3(10, 3, -4));
    root->transform.SetLocalScale(Vec3(4, 6, 2));
    MeshRenderer* mesh = root->AddComponent<MeshRenderer>();
    mesh->SetMesh(Mesh::Cube());
    Building* b = root->AddComponent<Building>();
    b->sliceNum = {2, 3, 1};
    for (int i = 0; i < 6; ++i) scene->CreateObject("Part" + std::to_string(i), root);
    b->Alignment();
    ExpectNear(root->transform.localScale(), Vec3(1), "the building's scale is reset");
    // Children are numbered with z innermost, then y, then x: 1 * 3 + 2 * 1 + 0 = 5. The cell's
    // centre is (1.5 * 2 - 2, 2.5 * 2 - 3, 0.5 * 2 - 1) = (1, 2, 0) from the root.
    const Transform& fifth = *root->transform.GetChild(5);  // i = 1, j = 2, k = 0
    ExpectNear(fifth.position(), Vec3(10, 3, -4) + Vec3(1, 2, 0), "child 5");
    ExpectNear(fifth.localScale(), Vec3(2, 2, 2), "cell size");
    ExpectNear(root->transform.GetChild(0)->position(), Vec3(10, 3, -4) + Vec3(-1, -2, 0),
               "child 0");
}

TEST_F(CityFixture, AlignmentWithoutSlicesOnlyResetsTheScale) {
    LoadCity();
    GameObject* root = scene->CreateObject("B");
    root->transform.SetLocalScale(Vec3(4, 6, 2));
    root->AddComponent<MeshRenderer>()->SetMesh(Mesh::Cube());
    Building* b = root->AddComponent<Building>();
    // A single zero is enough to leave no valid cell size, since 6 / 0 has no usable result, so
    // the children must not be touched.
    b->sliceNum = {2, 0, 1};
    GameObject* part = scene->CreateObject("Part", root);
    part->transform.SetLocalPosition(Vec3(0.25f));
    b->Alignment();
    ExpectNear(root->transform.localScale(), Vec3(1), "scale");
    ExpectNear(part->transform.localPosition(), Vec3(0.25f), "the child stays");
}

TEST_F(CityFixture, SettingMakesEveryChildAFrozenBlockNamedByItsNumber) {
    LoadCity();
    GameObject* root = scene->CreateObject("B");
    Building* b = root->AddComponent<Building>();
    // Twelve children share one name and carry the wrong collider type, so the numbering has to
    // come from child order and must reach two digits, up to Block11.
    for (int i = 0; i < 12; ++i) {
        GameObject* part = scene->CreateObject("Part", root);
        part->transform.SetLocalPosition(Vec3(2.0f * static_cast<float>(i), 30, 0));
        part->AddComponent<SphereCollider>();
    }
    b->Setting();
    Frames(1);  // the old colliders leave at the end of the frame
    int n = 0;
    for (const auto& child : root->children()) {
        const std::string name = "Block" + std::to_string(n++);
        EXPECT_EQ(child->name, name);
        const RigidBody* body = child->GetComponent<RigidBody>();
        ASSERT_NE(body, nullptr) << name;
        EXPECT_TRUE(body->isKinematic()) << name;
        EXPECT_FALSE(body->useGravity()) << name;
        EXPECT_FLOAT_EQ(body->drag(), 0.01f) << name;
        // Exactly one collider, and the next check requires a box, so the sphere has been replaced
        // and not merely joined by a second collider.
        EXPECT_EQ(child->GetComponents<Collider>().size(), 1u) << name;
        EXPECT_NE(child->GetComponent<BoxCollider>(), nullptr) << name;
        const BuildingBlock* block = child->GetComponent<BuildingBlock>();
        ASSERT_NE(block, nullptr) << name;
        // The block must point at the very body on its own object, as other code moves the block
        // through `rigid`.
        EXPECT_TRUE(block->rigid == body) << name;
        EXPECT_TRUE(block->isKinematic()) << name;
    }
    // Guards the loop above, which would also pass if children had been lost.
    EXPECT_EQ(n, 12);
    EXPECT_EQ(b->blockNum(), 12);
}

TEST_F(CityFixture, GetInstantDataGivesWorldPoseAndLocalScale) {
    LoadCity();
    GameObject* parent = scene->CreateObject("Parent");
    parent->transform.SetPosition(Vec3(5, 0, 0));
    // The parent is moved and turned while the root has no rotation of its own, so the expected 90
    // degrees can only come from the world pose.
    parent->transform.SetRotation(math::Euler(0, 90, 0));
    GameObject* root = scene->CreateObject("B", parent);
    root->transform.SetLocalPosition(Vec3(0, 0, 2));
    root->transform.SetLocalScale(Vec3(1, 2, 1));
    const Building::BuildingData data = root->AddComponent<Building>()->GetInstantData();
    ExpectNear(data.position, root->transform.position(), "world position");
    // A quaternion and its negative describe the same rotation, so the absolute dot product is
    // compared with 1 instead of the components.
    EXPECT_NEAR(std::abs(glm::dot(data.rotation, math::Euler(0, 90, 0))), 1.0f, 1e-5f);
    ExpectNear(data.scale, Vec3(1, 2, 1), "local scale");
}

// ---- Placeholders -------------------------------------------------------------------------

struct PathCase {
    // Becomes the suffix of the generated test's name, so it must be unique in the table and use
    // only characters that GoogleTest accepts there.
    const char* name;
    bool haveNightVersion;
    bool nightStage;
    // The expected template path; whether it contains "Night" also decides which child the test
    // looks for in the result.
    const char* path;
};

class InstantBuildingPathTest : public CityFixture,
                                public ::testing::WithParamInterface<PathCase> {};

TEST_P(InstantBuildingPathTest, TheNightVariantOnlyWhenBothFlagsHold) {
    const PathCase& c = GetParam();
    LoadCity();
    // The templates' root names differ from the placeholder's, and each holds a distinctive child.
    // The child shows which template was used, and the final name shows that it was taken from the
    // placeholder.
    Resources::AddFromText(
        "Prefabs/Buildings/House",
        R"({"name": "DayHouse", "components": [{"type": "Building"}], "children": [{"name": "Day"}]})");
    Resources::AddFromText(
        "Prefabs/Buildings/NightBuildings/NightHouse",
        R"({"name": "NightHouse", "components": [{"type": "Building"}], "children": [{"name": "Night"}]})");
    GameObject* placeholder = scene->CreateObject("House");
    placeholder->transform.SetPosition(Vec3(3, 0, 7));
    placeholder->transform.SetRotation(math::Euler(0, 45, 0));
    placeholder->transform.SetLocalScale(Vec3(1, 1.5f, 1));
    InstantBuilding* instant = placeholder->AddComponent<InstantBuilding>();
    instant->haveNightVersion = c.haveNightVersion;
    EXPECT_EQ(instant->TemplatePath(c.nightStage), c.path);

    GameObject* built = instant->CreateBuilding(*city->buildingsParent, c.nightStage);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->name, "House");
    EXPECT_EQ(built->parent(), city->buildingsParent.get());
    EXPECT_NE(built->transform.Find(
                  std::string(c.path).find("Night") == std::string::npos ? "Day" : "Night"),
              nullptr);
    ExpectNear(built->transform.position(), Vec3(3, 0, 7), "position");
    EXPECT_NEAR(std::abs(glm::dot(built->transform.rotation(), math::Euler(0, 45, 0))), 1.0f,
                1e-5f);
    ExpectNear(built->transform.localScale(), Vec3(1, 1.5f, 1), "scale");
    // The placeholder is switched off once its building exists, so the two do not stand in the
    // same place.
    EXPECT_FALSE(placeholder->activeSelf());
}

// All four combinations of the two flags; only true with true selects the night path.
INSTANTIATE_TEST_SUITE_P(
    Table, InstantBuildingPathTest,
    ::testing::Values(PathCase{"DayStage", true, false, "Prefabs/Buildings/House"},
                      PathCase{"NightStage", true, true,
                               "Prefabs/Buildings/NightBuildings/NightHouse"},
                      PathCase{"NightStageWithoutVariant", false, true, "Prefabs/Buildings/House"},
                      PathCase{"DayStageWithoutVariant", false, false, "Prefabs/Buildings/House"}),
    [](const ::testing::TestParamInfo<PathCase>& row) { return std::string(row.param.name); });

TEST_F(CityFixture, AMissingTemplateGivesItsLineAndLeavesThePlaceholder) {
    LoadCity();
    // No template is registered under this name, so creation must return null, add nothing to the
    // parent and keep the placeholder active.
    GameObject* placeholder = scene->CreateObject("Castle");
    InstantBuilding* instant = placeholder->AddComponent<InstantBuilding>();
    ScopedLogCapture capture;
    EXPECT_EQ(instant->CreateBuilding(*city->buildingsParent, false), nullptr);
    EXPECT_EQ(capture.Count(Level::Error,
                            "建物データを読み込めませんでした　読み込もうとしたステージプレハブ：Pr"
                            "efabs/Buildings/Castle"),
              1);
    // The game's own line is the only one: the template store is asked quietly first.
    EXPECT_EQ(capture.errors().size(), 1u);
    EXPECT_TRUE(placeholder->activeSelf());
    EXPECT_EQ(city->buildingsParent->children().size(), 0u);
}

TEST_F(CityFixture, StageDataExpandsEveryPlaceholderIntoItsBuilding) {
    LoadCity();
    // The block's centre is at 0.5, which puts the underside of a unit box at y = 0, level with
    // the top of the fixture's ground.
    Resources::AddFromText("Prefabs/Buildings/Hut",
                           R"({"name": "Hut", "components": [{"type": "Building"}],
        "children": [{"name": "Block0", "position": [0, 0.5, 0],
          "components": [{"type": "BoxCollider"}, {"type": "RigidBody", "isKinematic": true, "useGravity": false},
                         {"type": "BuildingBlock"}]}]})");
    // Both placeholders have the same name, so one template must yield two separate buildings,
    // each at its own placeholder's position.
    Resources::AddFromText(
        "Prefabs/Stages/Huts",
        R"({"name": "Huts", "components": [{"type": "StageData"}, {"type": "City"}],
        "children": [{"name": "Hut", "position": [-5, 0, 0], "components": [{"type": "InstantBuilding"}]},
                     {"name": "Hut", "position": [5, 0, 0], "components": [{"type": "InstantBuilding"}]}]})");
    GameObject* stage = scene->Instantiate(*Resources::Load("Prefabs/Stages/Huts"));
    City* made = stage->GetComponent<StageData>()->CreateCity(false);
    ASSERT_NE(made, nullptr);
    // The stage text gives its City no buildingsParent, so one has to be in place by the time
    // CreateCity returns.
    ASSERT_TRUE(made->buildingsParent);
    ASSERT_EQ(made->buildingsParent->children().size(), 2u);
    ExpectNear(made->buildingsParent->children()[1]->transform.position(), Vec3(5, 0, 0),
               "second hut");
    // The block list and the grounding flag are read only after a frame has let the new building
    // start.
    Frames(1);
    const Building* hut = made->buildingsParent->children()[0]->GetComponent<Building>();
    ASSERT_NE(hut, nullptr);
    EXPECT_EQ(hut->blockNum(), 1);
    EXPECT_TRUE(hut->blocks()[0]->isGrounding);
}

}  // namespace
}  // namespace tt::test
