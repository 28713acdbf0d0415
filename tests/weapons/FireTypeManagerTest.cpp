// The fire-type catalogue: ownership by clear count, lookups by type, the shipped icons, and
// what a short or mismatched catalogue gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/data/Resources.h"
#include "weapons/FireTypeManager.h"

namespace tt::test {
namespace {

using log::Level;
using log::ScopedLogCapture;

// The real asset folder, so the icon tests read the shipped pictures and not test copies.
const std::string ASSETS = std::string(TT_TEST_DATA_DIR) + "/../../assets";

/// The catalogue the main scene ships.
const char* const SHIPPED = R"("fireTypeList": ["STANDARD", "RAPID_FIRE", "RADIAL_FIRE", "PIERECE"],
    "nameList": ["Standard", "Rapid Fire", "Radial Fire", "Pierce"], "getedClearNumList": [0, 1, 2, 3],
    "speedRatioList": [1.0, 1.2, 1.0, 1.6],
    "spriteList": [{"asset": "sprites/fire_standard.png"}, {"asset": "sprites/fire_rapid_fire.png"},
                   {"asset": "sprites/fire_radial_fire.png"}, {"asset": "sprites/fire_pierce.png"}])";

// Each test builds its own catalogue from scene text, so it takes the same loading path as a
// shipped scene.
class FireTypeManagerTest : public ::testing::Test {
protected:
    Scene scene{"Catalogue"};

    void SetUp() override {
        Scene::SetActive(&scene);
        // The resource root is global. The old value is kept so that TearDown can hand it back to
        // the tests that run later.
        previousRoot_ = Resources::root();
        Resources::SetRoot(ASSETS);
    }
    void TearDown() override {
        Scene::SetActive(nullptr);
        Resources::SetRoot(previousRoot_);
    }
    // Wraps the given fields in a one-object scene and loads it. The text must be bare JSON
    // members without outer braces, since the closing brackets are added here. Errors about the
    // lists come up during this call, so a test that counts them must start its capture first.
    FireTypeManager* Make(const std::string& fields) {
        const std::string text =
            R"({"objects": [{"name": "GameController", "components": [{"type": "FireTypeManager", )" + fields + "}]}]}";
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns one. Callers check the pointer themselves.
        EXPECT_TRUE(LoadSceneFromText(scene, text, "Catalogue.json"));
        GameObject* go = scene.Find("GameController");
        return go ? go->GetComponent<FireTypeManager>() : nullptr;
    }

private:
    std::string previousRoot_;
};

TEST_F(FireTypeManagerTest, OwnershipGrowsWithTheClearCountAndTheAnnouncementAgreesByIndex) {
    ScopedLogCapture capture;
    FireTypeManager* catalogue = Make(SHIPPED);
    ASSERT_NE(catalogue, nullptr);
    EXPECT_EQ(capture.Count(Level::Error), 0) << ::testing::PrintToString(capture.errors());
    using V = std::vector<FireType>;
    EXPECT_EQ(catalogue->GetHaveFireTypeList(0), V{FireType::STANDARD});
    // The outer parentheses keep the macro from splitting the braces at their commas.
    EXPECT_EQ(catalogue->GetHaveFireTypeList(2), (V{FireType::STANDARD, FireType::RAPID_FIRE, FireType::RADIAL_FIRE}));
    // A clear count beyond the last threshold still gives four types, and one below the first
    // threshold, 0, gives none.
    EXPECT_EQ(catalogue->GetHaveFireTypeList(10).size(), 4u);
    EXPECT_TRUE(catalogue->GetHaveFireTypeList(-1).empty());
    for (int clear = 0; clear < catalogue->typeNum(); ++clear) {
        const FireType announced = catalogue->GetFireTypeFromClearStage(clear);
        // The shipped thresholds 0 to 3 equal the list indices, so the type announced at a clear
        // count is the newest one owned: at 2 the owned list ends with RADIAL_FIRE, which is also
        // entry 2.
        EXPECT_EQ(catalogue->GetHaveFireTypeList(clear).back(), announced) << "clear count " << clear;
        EXPECT_EQ(catalogue->GetIconFromClearStage(clear), catalogue->GetIcon(announced));
    }
    // One step outside at either end, -1 and 4; both must give the neutral answer and not a
    // neighbouring entry.
    for (int outside : {-1, catalogue->typeNum()}) {
        EXPECT_EQ(catalogue->GetFireTypeFromClearStage(outside), FireType::NONE_OR_NUM);
        EXPECT_EQ(catalogue->GetIconFromClearStage(outside), nullptr);
    }
    // The largest of the ratios 1.0, 1.2, 1.0 and 1.6.
    EXPECT_FLOAT_EQ(catalogue->fastestSpeed, 1.6f);
    EXPECT_FLOAT_EQ(catalogue->GetSpeedRatio(FireType::PIERECE), 1.6f);
    EXPECT_EQ(catalogue->GetFireTypeName(FireType::RADIAL_FIRE), "Radial Fire");
}

// A missing picture would still give a texture, so a non-null icon proves little; size, pixels and
// coverage are checked as well.
TEST_F(FireTypeManagerTest, TheShippedIconsAreDistinctPicturesNotTheMissingFileStandIn) {
    ScopedLogCapture capture;
    FireTypeManager* catalogue = Make(SHIPPED);
    ASSERT_NE(catalogue, nullptr);
    std::vector<const Texture*> seen;
    for (FireType type : {FireType::STANDARD, FireType::RAPID_FIRE, FireType::RADIAL_FIRE, FireType::PIERECE}) {
        SCOPED_TRACE(static_cast<int>(type));
        const std::shared_ptr<Texture> icon = catalogue->GetIcon(type);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->width, 128);
        EXPECT_EQ(icon->height, 128);
        // Compared by content, as a second texture object could hold the same checker pattern.
        EXPECT_NE(icon->pixels, Texture::Checker()->pixels);
        EXPECT_EQ(icon->GetPixel(0, 0).a, 0.0f) << "transparent around the drawing";
        int opaque = 0;
        for (int y = 0; y < icon->height; ++y)
            for (int x = 0; x < icon->width; ++x) opaque += icon->GetPixel(x, y).a > 0.9f;
        // For 128 × 128 pixels this asks for more than 2048 nearly opaque ones.
        EXPECT_GT(opaque, icon->width * icon->height / 8) << "a drawing that reads at button size";
        // Every icon is compared with all those before it, so each pair is covered once.
        for (const Texture* other : seen) EXPECT_NE(icon->pixels, other->pixels);
        seen.push_back(icon.get());
    }
    EXPECT_EQ(capture.Count(Level::Error), 0) << ::testing::PrintToString(capture.errors());
}

TEST_F(FireTypeManagerTest, ATypeTheCatalogueLacksGivesNeutralValuesWithAnErrorLineEach) {
    FireTypeManager* catalogue = Make(R"("fireTypeList": ["STANDARD", "RAPID_FIRE"], "nameList": ["Standard", "Rapid"],
        "getedClearNumList": [0, 1], "speedRatioList": [1.0, 1.2],
        "spriteList": [{"asset": "sprites/fire_standard.png"}, {"asset": "sprites/fire_rapid_fire.png"}])");
    ASSERT_NE(catalogue, nullptr);
    // Opened after loading, so the count covers just the three lookups below, each with its own
    // line naming the type.
    ScopedLogCapture capture;
    EXPECT_EQ(catalogue->GetIcon(FireType::PIERECE), nullptr);
    EXPECT_EQ(catalogue->GetFireTypeName(FireType::PIERECE), "");
    EXPECT_EQ(catalogue->GetSpeedRatio(FireType::PIERECE), 0.0f);
    EXPECT_EQ(capture.Count(Level::Error, "PIERECE"), 3);
}

TEST_F(FireTypeManagerTest, ListsOfUnequalLengthAreReportedOnceAndEntriesPastTheShortestAreNeutral) {
    // Opened before loading, because the unequal lists are reported while the catalogue loads.
    ScopedLogCapture capture;
    FireTypeManager* catalogue = Make(R"("fireTypeList": ["STANDARD", "RAPID_FIRE", "RADIAL_FIRE"],
        "nameList": ["Standard", "Rapid"], "getedClearNumList": [0, 1, 2], "speedRatioList": [1.0],
        "spriteList": [{"asset": "sprites/fire_standard.png"}])");
    ASSERT_NE(catalogue, nullptr);
    EXPECT_EQ(capture.Count(Level::Error, "parallel lists differ"), 1);
    // Drops the loading error so that the last check counts lookup errors alone.
    capture.Clear();
    // Each lookup is limited by its own list: RAPID_FIRE is entry 1, which the two names cover
    // although there is only one speed and one sprite. RADIAL_FIRE, entry 2, has no name.
    EXPECT_EQ(catalogue->GetFireTypeName(FireType::RAPID_FIRE), "Rapid");
    EXPECT_EQ(catalogue->GetFireTypeName(FireType::RADIAL_FIRE), "");
    EXPECT_EQ(catalogue->GetSpeedRatio(FireType::RAPID_FIRE), 0.0f);
    EXPECT_EQ(catalogue->GetIcon(FireType::RAPID_FIRE), nullptr);
    EXPECT_NE(catalogue->GetIcon(FireType::STANDARD), nullptr);
    // One line for each miss: the name of RADIAL_FIRE, then the speed and the icon of RAPID_FIRE.
    // The two lookups that succeed add none.
    EXPECT_EQ(capture.Count(Level::Error), 3);
}

// The other lists are left out of the text altogether, so this also covers a catalogue with absent
// fields.
TEST_F(FireTypeManagerTest, AnEmptyCatalogueOwnsNothingAndIsFastestAtZero) {
    FireTypeManager* catalogue = Make(R"("fireTypeList": [])");
    ASSERT_NE(catalogue, nullptr);
    EXPECT_EQ(catalogue->typeNum(), 0);
    EXPECT_EQ(catalogue->fastestSpeed, 0.0f);
    EXPECT_TRUE(catalogue->GetHaveFireTypeList(10).empty());
    EXPECT_EQ(catalogue->GetFireTypeFromClearStage(0), FireType::NONE_OR_NUM);
}

}  // namespace
}  // namespace tt::test
