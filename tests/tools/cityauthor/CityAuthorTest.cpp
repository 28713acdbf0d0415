// The authoring tool: the committed city content is what the descriptions build and keeps the
// content rules; bad descriptions are refused with the file and the JSON path; a tampered
// template is caught by the rule it breaks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "city/Building.h"
#include "city/City.h"
#include "city/SurvivableSpace.h"
#include "city/UFO_Space.h"
#include "game/StageData.h"
#include "platform/core/Scene.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"
#include "platform/data/ProjectSettings.h"
#include "platform/data/Resources.h"
#include "platform/physics/BoxCollider.h"
#include "tools/cityauthor/AuthorDescriptions.h"
#include "tools/cityauthor/ContentBuilder.h"
#include "tools/cityauthor/ContentCheck.h"

namespace tt::test {
namespace {

namespace fs = std::filesystem;

// Climbs three levels from the test data folder to the real asset tree, so a test that changes
// content has to work on a copy or a temporary folder.
std::string Assets() { return std::string(TT_TEST_DATA_DIR) + "/../../../assets"; }

// Matches a substring, so callers pass just the file, JSON path or phrase they care about. An
// empty list contains nothing, which makes a check that reports no errors fail the tests that
// expect one.
bool Contains(const std::vector<std::string>& lines, const std::string& needle) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(needle) != std::string::npos; });
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
}

// Points the process-wide asset state at `root`: resources, audio clips and project settings share
// it, and the last call wins. Loaded templates are dropped before the root moves, so nothing from
// the previous root is carried over. The ASSERT needs a void function and returns from this helper
// alone; the calling test carries on with the failure recorded.
void SetUpAssets(const std::string& root) {
    Resources::UnloadAll();
    Resources::SetRoot(root);
    AudioClip::SetAssetRoot(root);
    ProjectSettings::Get().Reset();
    ASSERT_TRUE(ProjectSettings::Get().Load(root + "/ProjectSettings.json"));
}

TEST(CityAuthorTest, CommittedContentIsWhatTheDescriptionsBuildAndKeepsTheRules) {
    SetUpAssets(Assets());
    ContentCheck check(Assets());
    // Starts capturing before Run(), because the log lines judged below are the ones written while
    // the stages expand and the templates load.
    log::ScopedLogCapture log;
    const std::vector<std::string> errors = check.Run();
    EXPECT_TRUE(errors.empty()) << Joined(errors);
    // Every stage expands day and night, and every template loads, without a complaint.
    EXPECT_TRUE(log.errors().empty()) << Joined(log.errors());
    // The main scene lists these names; renaming one breaks the stage sequence.
    for (const char* stage : {"Breakage1", "Breakage2", "Breakage3", "Target1", "Target2", "Target3", "Boss1", "Boss2"})
        EXPECT_TRUE(Contains(check.summary(), std::string(stage) + ": ")) << stage;
    Resources::UnloadAll();
}

// Works on a full copy of the assets: edit one description, see the check report the stale
// templates, build in place, then see the same check come back empty. The edit that matters is
// getCoinNum, 2 here against the 1 that BuildingTemplatesCarryTheirTuning expects of the committed
// House.
TEST(CityAuthorTest, AChangedDescriptionFailsTheCheckUntilItIsBuilt) {
    const fs::path copy = fs::temp_directory_path() / ("tt_cityauthor_copy_" + std::to_string(::getpid()));
    // A folder left by an earlier run with the same process id would make the recursive copy fail,
    // since the copy is not told to overwrite existing files.
    fs::remove_all(copy);
    fs::copy(Assets(), copy, fs::copy_options::recursive);
    {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the check reads it.
        std::ofstream(copy / "authoring/buildings/House.json")
            << R"({"size": [3.6, 3, 3.6], "slices": [3, 3, 3], "chainClashRatio": 0.5, "instantlyDeleteRatio": 0.9,
                   "getCoinNum": 2, "day": {"wall": [0.88, 0.42, 0.32], "window": [0.6, 0.8, 0.98]},
                   "night": {"wall": [0.2, 0.09, 0.07], "window": [1.0, 0.78, 0.38], "lit": true}})";
    }
    SetUpAssets(copy.string());
    std::vector<std::string> errors = ContentCheck(copy.string()).Run();
    EXPECT_TRUE(Contains(errors, "Resources/Prefabs/Buildings/House.json: differs")) << Joined(errors);
    EXPECT_TRUE(Contains(errors, "Resources/Prefabs/Buildings/NightBuildings/NightHouse.json: differs")) << Joined(errors);
    // The look did not change, so its files still match.
    EXPECT_FALSE(Contains(errors, "Materials/House.png")) << Joined(errors);
    // Drops the templates the first check loaded before the build rewrites their files.
    Resources::UnloadAll();
    // The differences found above were expected; clearing them keeps the build's failure message
    // down to the build's own errors.
    errors.clear();
    ASSERT_GT(ContentBuilder::BuildInPlace(copy.string(), errors), 0) << Joined(errors);
    // Unloads again so that the second check judges the files now on disk, not templates left in
    // memory by the build.
    Resources::UnloadAll();
    errors = ContentCheck(copy.string()).Run();
    EXPECT_TRUE(errors.empty()) << Joined(errors);
    Resources::UnloadAll();
    std::error_code ec;
    // The error_code overload reports a failed removal through `ec` instead of throwing, so
    // cleanup cannot fail the test.
    fs::remove_all(copy, ec);
}

// ---- Descriptions -------------------------------------------------------------------------

AuthorDescriptions SmallCity() {
    // The smallest valid city the error cases start from: two cubes of side 3, cut into 27 cells
    // each and centred 10 apart in x. House covers x from -1.5 to 1.5 and Shop from 8.5 to 11.5,
    // so they stay clear of each other until a case moves one.
    AuthorDescriptions d;
    BuildingDescription house;
    house.name = "House";
    house.file = "buildings/House.json";
    house.size = Vec3(3.0f);
    house.slices = {3, 3, 3};
    d.buildings["House"] = house;
    // Copies House after its size and slices are set, so Shop differs in name and file alone.
    BuildingDescription shop = house;
    shop.name = "Shop";
    shop.file = "buildings/Shop.json";
    d.buildings["Shop"] = shop;
    StageDescription s;
    s.name = "S";
    s.file = "stages/S.json";
    s.type = City::StageType::SNIPE_TARGET_STAGE;
    s.buildings = {{"House", Vec2(0.0f, 20.0f), 0.0f}, {"Shop", Vec2(10.0f, 20.0f), 0.0f}};
    // The middle cell of the k = 0 face. It lies on the outside, so it remains a valid target even
    // when House is made hollow.
    s.targets = {{"House", {1, 1, 0}}};
    d.stages["S"] = s;
    return d;
}

TEST(CityAuthorTest, DescriptionErrorsNameTheFileAndTheJsonPath) {
    struct Case {
        const char* what;
        std::function<void(AuthorDescriptions&)> edit;
        const char* expected;
    };
    // Each edit breaks one thing and leaves the rest valid. The second House goes to x = -10,
    // clear of the others, so the ambiguous target is the fault reported. The overlap case moves
    // Shop to (2.5, 21), where it covers x from 1 to 4 and cuts 0.5 into House.
    const Case cases[] = {
        {"unknown template", [](AuthorDescriptions& d) { d.stages["S"].buildings[1].templateName = "Castle"; },
         "stages/S.json: /buildings/1/template"},
        {"no slices along an axis", [](AuthorDescriptions& d) { d.buildings["House"].slices = {3, 0, 3}; },
         "buildings/House.json: /slices"},
        {"target outside the grid", [](AuthorDescriptions& d) { d.stages["S"].targets[0].cell = {1, 3, 0}; },
         "stages/S.json: /targets/0/cell"},
        {"target in a building used twice",
         [](AuthorDescriptions& d) { d.stages["S"].buildings.push_back({"House", Vec2(-10.0f, 20.0f), 0.0f}); },
         "stages/S.json: /targets/0/building"},
        {"the same target twice", [](AuthorDescriptions& d) { d.stages["S"].targets.push_back({"House", {1, 1, 0}}); },
         "stages/S.json: /targets/1"},
        {"overlapping buildings", [](AuthorDescriptions& d) { d.stages["S"].buildings[1].position = Vec2(2.5f, 21.0f); },
         "stages/S.json: /buildings/1/position"},
        {"a hollow building's removed cell", [](AuthorDescriptions& d) {
             // Hollowing alone would leave the target at (1, 1, 0) valid, so the case also moves
             // it to (1, 1, 1), the one inner cell of a 3 x 3 x 3 grid.
             d.buildings["House"].hollow = true;
             d.stages["S"].targets[0].cell = {1, 1, 1};
         }, "stages/S.json: /targets/0/cell"},
    };
    {
        // Proves that the unedited city has no errors; otherwise the count of one below could come
        // from the fixture and not from the edit.
        std::vector<std::string> errors;
        SmallCity().Validate(errors);
        ASSERT_TRUE(errors.empty()) << Joined(errors);
    }
    for (const Case& c : cases) {
        AuthorDescriptions d = SmallCity();
        c.edit(d);
        std::vector<std::string> errors;
        d.Validate(errors);
        // Exactly one error means no follow-on complaints: with slices {3, 0, 3} the House target
        // at j = 1 is outside the grid too, yet just the slices may be reported.
        EXPECT_EQ(errors.size(), 1u) << c.what << "\n" << Joined(errors);
        EXPECT_TRUE(Contains(errors, c.expected)) << c.what << "\n" << Joined(errors);
    }
}

TEST(CityAuthorTest, HollowBuildingsNumberTheirBlocksAsSettingDoes) {
    BuildingDescription office;
    office.slices = {3, 3, 3};
    office.hollow = true;
    // Only the centre cell goes; the cells after it move down by one.
    EXPECT_EQ(office.BlockCount(), 26);
    // In a full grid k counts fastest, so (1, 1, 0) is 9 + 3 + 0 = 12. Past the missing centre one
    // is taken off: (1, 1, 2) is 14 - 1 = 13 and (2, 2, 2) is 26 - 1 = 25.
    EXPECT_EQ(office.BlockNumber(1, 1, 0), 12);
    // A removed cell has the number -1, which callers must test for before using it in a block
    // name.
    EXPECT_EQ(office.BlockNumber(1, 1, 1), -1);
    EXPECT_EQ(office.BlockNumber(1, 1, 2), 13);
    EXPECT_EQ(office.BlockNumber(2, 2, 2), 25);
}

// A throwaway asset root, wiped on construction and deleted on destruction. Process id and test
// name keep parallel runs apart. ProjectSettings.json is copied in because SetUpAssets requires it
// to load.
struct TempAssets {
    fs::path root = fs::temp_directory_path() / ("tt_cityauthor_" + std::to_string(::getpid()) + "_" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempAssets() {
        fs::remove_all(root);
        fs::create_directories(root / "authoring/buildings");
        fs::create_directories(root / "authoring/stages");
        fs::copy_file(Assets() + "/ProjectSettings.json", root / "ProjectSettings.json");
    }
    ~TempAssets() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Opening the stream does not create folders, so the parent of `relative` must exist already;
    // the constructor makes just the two authoring folders.
    void Write(const std::string& relative, const std::string& text) const {
        std::ofstream(root / relative) << text;
    }
    // Reads in binary so that comparing two results compares bytes. A file that cannot be opened
    // reads as empty text.
    std::string Read(const std::string& relative) const {
        std::ifstream in(root / relative, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// HOUSE must be written as House.json, because STAGE refers to its building by the template name
// "House".
constexpr const char* HOUSE = R"({"size": [3, 3, 3], "slices": [3, 3, 3], "getCoinNum": 1})";
constexpr const char* STAGE = R"({"type": "BREAKEGE_RATIO_STAGE", "buildings": [{"template": "House", "position": [0, 20]}]})";

TEST(CityAuthorTest, AFileWithAnUnknownKeyOrAWrongKindIsRefusedAndNothingIsWritten) {
    TempAssets temp;
    SetUpAssets(temp.root.string());
    // Two separate mistakes in one file, a misspelt key and a string where a number belongs. Both
    // must be reported, so reading may not stop at the first.
    temp.Write("authoring/buildings/House.json", R"({"size": [3, 3, 3], "slise": [3, 3, 3], "getCoinNum": "one"})");
    temp.Write("authoring/stages/S.json", STAGE);
    std::vector<std::string> errors;
    EXPECT_EQ(ContentBuilder::BuildInPlace(temp.root.string(), errors), -1);
    EXPECT_TRUE(Contains(errors, "buildings/House.json: /slise")) << Joined(errors);
    EXPECT_TRUE(Contains(errors, "buildings/House.json: /getCoinNum")) << Joined(errors);
    // The build returns -1 before creating any output, so a bad description cannot leave
    // half-written templates behind.
    EXPECT_FALSE(fs::exists(temp.root / "Resources"));
    Resources::UnloadAll();
}

TEST(CityAuthorTest, BuildIsByteStableAndRemovesTemplatesNoDescriptionMakes) {
    TempAssets temp;
    SetUpAssets(temp.root.string());
    temp.Write("authoring/buildings/House.json", HOUSE);
    temp.Write("authoring/stages/S.json", STAGE);
    fs::create_directories(temp.root / "Resources/Prefabs/Stages");
    temp.Write("Resources/Prefabs/Stages/Old.json", "{}");
    std::vector<std::string> errors;
    const int written = ContentBuilder::BuildInPlace(temp.root.string(), errors);
    ASSERT_GT(written, 0) << Joined(errors);
    EXPECT_FALSE(fs::exists(temp.root / "Resources/Prefabs/Stages/Old.json"));
    // Keeps the first build's bytes, since the second build writes to the same paths.
    const std::string stage = temp.Read("Resources/Prefabs/Stages/S.json");
    const std::string house = temp.Read("Resources/Prefabs/Buildings/NightBuildings/NightHouse.json");
    Resources::UnloadAll();
    // The first build also removed Old.json and the second had nothing to remove, so equal results
    // show that the count leaves removals out.
    EXPECT_EQ(ContentBuilder::BuildInPlace(temp.root.string(), errors), written);
    EXPECT_EQ(temp.Read("Resources/Prefabs/Stages/S.json"), stage);
    EXPECT_EQ(temp.Read("Resources/Prefabs/Buildings/NightBuildings/NightHouse.json"), house);
    // Guards the comparison above: two empty reads would be equal as well.
    EXPECT_NE(stage.find("\"StageData\""), std::string::npos);
    Resources::UnloadAll();
}

// ---- Rules --------------------------------------------------------------------------------

/// The committed content built once into memory; each case tampers with one template, checks
/// one stage and puts the template back.
class CityRuleTest : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        SetUpAssets(Assets());
        std::vector<std::string> errors;
        ASSERT_TRUE(descriptions_.Load(Assets() + "/authoring", errors)) << Joined(errors);
        // Reads the committed descriptions but writes below built_, so the real asset tree stays
        // untouched and Restore() has pristine files to read.
        ContentBuilder builder(descriptions_, built_.string());
        ASSERT_TRUE(builder.Build(errors)) << Joined(errors);
    }
    static void TearDownTestSuite() {
        Resources::UnloadAll();
        std::error_code ec;
        fs::remove_all(built_, ec);
    }

    /// Puts the template at `path` back as it was built.
    static void Restore(const std::string& path) {
        std::ifstream in(built_ / ("Resources/" + path + ".json"), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        ASSERT_NE(Resources::AddFromText(path, s.str()), nullptr);
    }

    // Uses a new ContentCheck per call, so one call's findings cannot show up in the next. `name`
    // must be a described stage, or at() throws.
    static std::vector<std::string> CheckStage(const std::string& name) {
        ContentCheck check(Assets());
        return check.CheckStage(descriptions_.stages.at(name), descriptions_);
    }

    // Static, so the tests of this suite share one build, and the capture-free lambdas in the
    // cases can use descriptions_.
    static inline AuthorDescriptions descriptions_;
    static inline fs::path built_ = fs::temp_directory_path() / ("tt_cityauthor_rules_" + std::to_string(::getpid()));
};

// Returns the child inside the loaded template itself, not a copy, so a change made through it is
// what the next check sees until Restore(). Both the template and the named child must exist,
// because the result is dereferenced.
GameObject& Child(const char* path, const char* name) {
    GameObject* root = Resources::Load(path);
    EXPECT_NE(root, nullptr) << path;
    return root->transform.Find(name)->gameObject();
}

TEST_F(CityRuleTest, EachTamperedTemplateIsCaughtByTheRuleItBreaks) {
    struct Case {
        const char* what;
        const char* stage;
        const char* tampered;
        std::function<void()> tamper;
        const char* expected;
    };
    const Case cases[] = {
        {"a block lifted off its supports", "Breakage1", "Prefabs/Buildings/Shop",
         [] {
             // Shop is 3 high, so raising a block by 6 puts it above the roof with nothing beneath
             // it.
             Transform& t = Child("Prefabs/Buildings/Shop", "Block2").transform;
             t.SetLocalPosition(t.localPosition() + Vec3(0.0f, 6.0f, 0.0f));
         },
         "neither grounded nor supported"},
        {"a boss core on a face the cannon cannot see", "Boss1", "Prefabs/Stages/Boss1",
         [] {
             City* city = Resources::Load("Prefabs/Stages/Boss1")->GetComponent<City>();
             // Cell i = 0 is on the outer low-x side, which hollowing keeps, so the number still
             // names a block and it is the facing rule that objects.
             city->targetBlockIDList[0] = descriptions_.buildings.at("Office").BlockNumber(0, 6, 2);
         },
         "turned to the cannon"},
        {"a target that names no block", "Target2", "Prefabs/Stages/Target2",
         [] { Resources::Load("Prefabs/Stages/Target2")->GetComponent<City>()->targetBlockIDList[0] = 9999; },
         "names no block"},
        {"a UFO volume reaching down into the roofs", "Breakage2", "Prefabs/Stages/Breakage2",
         [] { Child("Prefabs/Stages/Breakage2", "UFO_Space").GetComponent<UFO_Space>()->activeSpace.y = 30.0f; },
         "the UFO's volume touches"},
        {"a UFO volume saved active", "Breakage3", "Prefabs/Stages/Breakage3",
         [] { Child("Prefabs/Stages/Breakage3", "UFO_Space").SetActive(true); }, "saved active"},
        {"a survivable sphere without its margin", "Target1", "Prefabs/Stages/Target1",
         [] { Child("Prefabs/Stages/Target1", "SurvivableSpace").GetComponent<SurvivableSpace>()->radius = 20.0f; },
         "inside the survivable sphere"},
        {"a deletion volume that is solid", "Target3", "Prefabs/Stages/Target3",
         [] { Child("Prefabs/Stages/Target3", "ShellsDeleteSpace").GetComponent<BoxCollider>()->SetTrigger(false); },
         "not a trigger"},
        {"a night variant with a block moved", "Breakage1", "Prefabs/Buildings/NightBuildings/NightHouse",
         [] {
             Transform& t = Child("Prefabs/Buildings/NightBuildings/NightHouse", "Block26").transform;
             t.SetLocalPosition(t.localPosition() + Vec3(0.5f, 0.0f, 0.0f));
         },
         "day and night layouts differ"},
    };
    for (const Case& c : cases) {
        // Ties the later error to the tampering, and also shows that the previous case's Restore()
        // worked.
        ASSERT_TRUE(CheckStage(c.stage).empty()) << c.what << ": the stage fails before tampering";
        c.tamper();
        const std::vector<std::string> errors = CheckStage(c.stage);
        // Other errors may appear alongside the expected one, as one change can break several
        // rules.
        EXPECT_TRUE(Contains(errors, c.expected)) << c.what << "\n" << Joined(errors);
        // `tampered` must name the template that `tamper` changed, or the change leaks into the
        // following cases.
        Restore(c.tampered);
    }
}

TEST_F(CityRuleTest, ExpandedStagesPutEveryBlockInItsDescribedCell) {
    // Description -> building template -> stage template -> CreateCity, day and night: each
    // block of cell (i, j, k) stands at the cell's centre, the base on the ground.
    for (const char* name : {"Breakage3", "Boss2"}) {
        const StageDescription& d = descriptions_.stages.at(name);
        for (bool night : {false, true}) {
            Scene scene("Expand");
            Scene::SetActive(&scene);
            GameObject* root = scene.Instantiate(*Resources::Load(ContentBuilder::StageTemplate(name)));
            City* city = root->GetComponent<StageData>()->CreateCity(night);
            // Stops here on a mismatch, because the loop below uses one index for both the built
            // children and the descriptions and relies on their order being the same.
            ASSERT_EQ(city->buildingsParent->children().size(), d.buildings.size()) << name;
            for (size_t n = 0; n < d.buildings.size(); ++n) {
                const BuildingDescription& b = descriptions_.buildings.at(d.buildings[n].templateName);
                GameObject& building = *city->buildingsParent->children()[n];
                const Vec3 cell = b.size / Vec3(float(b.SliceX()), float(b.SliceY()), float(b.SliceZ()));
                // Stage positions are two-dimensional: their y is the world's z, and the ground is
                // at height 0.
                const Vec3 base(d.buildings[n].position.x, 0.0f, d.buildings[n].position.y);
                for (int i = 0; i < b.SliceX(); ++i)
                    for (int j = 0; j < b.SliceY(); ++j)
                        for (int k = 0; k < b.SliceZ(); ++k) {
                            const int number = b.BlockNumber(i, j, k);
                            if (number < 0) continue;
                            Transform* block = building.transform.Find("Block" + std::to_string(number));
                            ASSERT_NE(block, nullptr) << name << " " << building.name << " Block" << number;
                            // Centres the building on its position in x and z but stands it on the
                            // ground in y. For House, with cells of 1.2 x 1 x 1.2, block (0, 0, 0)
                            // is at 0.5 * 1.2 - 1.8 = -1.2 in x and z and at 0.5 in height. No
                            // rotation is applied, so this fits unturned buildings.
                            const Vec3 expected = base + (Vec3(float(i), float(j), float(k)) + 0.5f) * cell -
                                                  Vec3(b.size.x * 0.5f, 0.0f, b.size.z * 0.5f);
                            EXPECT_LT(glm::length(block->position() - expected), 1e-4f)
                                << name << (night ? " night " : " day ") << building.name << " Block" << number;
                            EXPECT_LT(glm::length(block->lossyScale() - cell), 1e-4f);
                        }
            }
            // Clears the active scene while `scene` is still alive, so the global pointer does not
            // outlive the local object.
            Scene::SetActive(nullptr);
        }
    }
}

TEST_F(CityRuleTest, BuildingTemplatesCarryTheirTuning) {
    struct Row {
        const char* name;
        Vec3 size;
        // With cells of side 1, Office is 5 x 12 x 5 = 300 less an inner 3 x 10 x 3 = 90, leaving
        // 210; Warehouse is 8 x 4 x 6 = 192 less 6 x 2 x 4 = 48, leaving 144.
        int blocks;
        float chainClashRatio, instantlyDeleteRatio;
        int getCoinNum;
        float explosionBlockPower;
    };
    // Hollow buildings lose their inner cells: Office 300 - 90, Warehouse 192 - 48.
    const Row rows[] = {
        {"House", {3.6f, 3, 3.6f}, 27, 0.5f, 0.9f, 1, 0},        {"Shop", {6, 3, 4}, 72, 0.5f, 0.8f, 1, 50},
        {"Apartment", {4, 8, 4}, 128, 0.5f, 0.8f, 2, 100},       {"Office", {5, 12, 5}, 210, 0.5f, 0.75f, 2, 150},
        {"Tower", {3, 18, 3}, 162, 0.6f, 0.8f, 3, 100},          {"Warehouse", {8, 4, 6}, 144, 0.4f, 0.6f, 1, 300},
    };
    // Day and night are held to the same row, so a night variant may not differ in tuning.
    for (const Row& r : rows)
        for (bool night : {false, true}) {
            const std::string path = ContentBuilder::BuildingTemplate(r.name, night);
            GameObject* root = Resources::Load(path);
            ASSERT_NE(root, nullptr) << path;
            const Building* b = root->GetComponent<Building>();
            ASSERT_NE(b, nullptr) << path;
            // Counts the root's direct children, so blocks must be the only ones; an extra child
            // object would break this.
            EXPECT_EQ(static_cast<int>(root->children().size()), r.blocks) << path;
            EXPECT_FLOAT_EQ(b->buildingHeight, r.size.y) << path;
            EXPECT_FLOAT_EQ(b->chainClashRatio, r.chainClashRatio) << path;
            EXPECT_FLOAT_EQ(b->instantlyDeleteRatio, r.instantlyDeleteRatio) << path;
            EXPECT_EQ(b->getCoinNum, r.getCoinNum) << path;
            EXPECT_FLOAT_EQ(b->explosionBlockPower, r.explosionBlockPower) << path;
            EXPECT_TRUE(b->haveNightVersion) << path;
            EXPECT_EQ(Resources::PathOf(b->explosionPrefab.get()), ContentBuilder::BOSS_EXPLOSION) << path;
        }
}

}  // namespace
}  // namespace tt::test
