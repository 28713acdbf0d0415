/*
 * Checks how the controller's state travels to the save store and back: the packed integer forms,
 * the defaults of a first start, restoring, saving, resetting and the repair of odd stored values.
 * Most store tests follow one path: Seed writes values before Boot, the controller reads them as
 * it starts, and the title entry's save writes the accepted values back. OnDisk then shows what
 * has reached the file, while `store()` may still hold pending writes. The last tests take
 * LevelUpManager alone, since its limits and its float arithmetic decide what is saved and how
 * many coins are gained.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "GameFixture.h"

namespace tt::test {
namespace {

using log::Level;
using log::ScopedLogCapture;
using FT = FireType;
using Kind = LevelUpManager::PowerUpType;

// Together with the seven level keys these make up the seventeen keys of a fresh start. The
// spellings are the stored ones, odd as some are, and a lookup under a corrected name would miss
// the value.
const char* const CONTROLLER_KEYS[] = {"privacyPolicyFlg", "HaveCoin",     "progressCondition", "clearCount",
                                       "LoginTime",        "ChoisedFireType", "LastPlayStage",  "ChoisedSeOn",
                                       "UnusedFireType",   "FirstUFO"};
const char* const LEVEL_KEYS[] = {"ExplosionPowerLevel", "ExplosionRadiusLevel", "GetCoinLevel", "AdditionalShellsNum",
                                  "RapidFireNum",        "ShotgunShellsNum",     "PierecePower"};

// Reads the key with two different defaults. A value that is really there gives the same answer
// twice, while a fallback gives 0 and then 1, so a missing or unreadable entry fails the check.
bool HoldsInt(const Store& s, const std::string& key) { return s.HasKey(key) && s.GetInt(key, 0) == s.GetInt(key, 1); }
// The same test for text: the two defaults differ, so equal answers mean that neither was used.
bool HoldsText(const Store& s, const std::string& key) { return s.GetString(key, "?") == s.GetString(key, "!"); }

// ---- Packed forms ------------------------------------------------------------------------

TEST(GameManagerPackedFormTest, UnusedFireTypesPackOneDigitEachAndUnpackReversed) {
    // A type's digit is its enum value plus one, which leaves 0 for the empty list. RAPID_FIRE is
    // 1 and RADIAL_FIRE is 2, so the pair packs to 2 * 10 + 3 = 23. Unpacking takes the last digit
    // first, 3 and then 2, and so returns the list in reverse order.
    struct Case {
        std::vector<FT> list;
        int packed;
        std::vector<FT> unpacked;
    };
    const Case cases[] = {
        {{}, 0, {}},
        {{FT::RAPID_FIRE, FT::RADIAL_FIRE}, 23, {FT::RADIAL_FIRE, FT::RAPID_FIRE}},
        {{FT::STANDARD, FT::RAPID_FIRE, FT::RADIAL_FIRE, FT::PIERECE}, 1234,
         {FT::PIERECE, FT::RADIAL_FIRE, FT::RAPID_FIRE, FT::STANDARD}},
        {{FT::PIERECE}, 4, {FT::PIERECE}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GameManager::FireTypeList2Int(c.list), c.packed);
        ScopedLogCapture capture;
        EXPECT_EQ(GameManager::Int2FireTypeList(c.packed), c.unpacked) << c.packed;
        EXPECT_EQ(capture.Count(Level::Error), 0) << c.packed;
    }
}

TEST(GameManagerPackedFormTest, OddDigitsAndRepeatsAreDroppedWithOneErrorLine) {
    struct Case {
        int packed;
        std::vector<FT> unpacked;
        int errors;
    };
    // Digits are read from the right, and a value gets one error line however many digits are
    // dropped. For 2043 that means 3, 4, a dropped 0 and then 2. INT_MIN has no positive
    // counterpart in int, so its row also guards against a decoder that negates its input first.
    const Case cases[] = {
        {-5, {}, 0},                             // negative means none
        {INT_MIN, {}, 0},
        {105, {FT::STANDARD}, 1},                // 5 and 0 name no type
        {11, {FT::STANDARD}, 1},                 // a repeat
        {9, {}, 1},
        {2043, {FT::RADIAL_FIRE, FT::PIERECE, FT::RAPID_FIRE}, 1},
        {INT_MAX, {FT::PIERECE, FT::RADIAL_FIRE, FT::STANDARD, FT::RAPID_FIRE}, 1},  // 2147483647
    };
    for (const Case& c : cases) {
        ScopedLogCapture capture;
        EXPECT_EQ(GameManager::Int2FireTypeList(c.packed), c.unpacked) << c.packed;
        EXPECT_EQ(capture.Count(Level::Error, "UnusedFireType"), c.errors) << c.packed;
    }
}

TEST(GameManagerPackedFormTest, LastStageUnpacksToTypeAndIndex) {
    using ST = City::StageType;
    // The packed value is the stage type times 1000 plus the index: 1003 / 1000 is 1, the snipe
    // stage, with 3 left over. A breakage stage has type 0, so its packed value is just its index.
    EXPECT_EQ(GameManager::UnzipLastStageData(1003), std::make_pair(ST::SNIPE_TARGET_STAGE, 3));
    EXPECT_EQ(GameManager::UnzipLastStageData(2000), std::make_pair(ST::BOSS_STAGE, 0));
    EXPECT_EQ(GameManager::UnzipLastStageData(1), std::make_pair(ST::BREAKEGE_RATIO_STAGE, 1));
}

// ---- The store through the controller ----------------------------------------------------

class GameManagerSaveTest : public GameFixture {};

TEST_F(GameManagerSaveTest, FreshStartStoresAllSeventeenKeysWithTheirTypesAndDefaults) {
    Boot();
    // Reading through OnDisk proves that the values reached the file and are not merely waiting in
    // the open store.
    Store disk = OnDisk();
    for (const char* key : CONTROLLER_KEYS) {
        if (std::string(key) == "LoginTime")
            EXPECT_TRUE(HoldsText(disk, key) && disk.GetString(key, "?").empty()) << key;
        else
            EXPECT_TRUE(HoldsInt(disk, key)) << key;
    }
    // The default of 0 differs from the expected 1, so a missing key fails here. The checks below
    // use -1 for the same reason.
    for (const char* key : LEVEL_KEYS) EXPECT_EQ(disk.GetInt(key, 0), 1) << key;
    EXPECT_EQ(disk.GetInt("ChoisedSeOn", -1), 1);
    EXPECT_EQ(disk.GetInt("privacyPolicyFlg", -1), 0);
    EXPECT_EQ(disk.GetInt("HaveCoin", -1), 0);
    // The title's stage was recorded as it loaded: breakage template 0 or 1.
    EXPECT_GE(disk.GetInt("LastPlayStage", -1), 0);
    EXPECT_LE(disk.GetInt("LastPlayStage", -1), 1);
    EXPECT_FALSE(store().HasPendingWrites()) << "the title entry's save flushed everything";
}

TEST_F(GameManagerSaveTest, StoredStateIsRestoredAtTheNextStart) {
    Seed([](Store& s) {
        s.SetInt("progressCondition", 2);
        s.SetInt("clearCount", 3);
        s.SetInt("HaveCoin", 1234);
        s.SetInt("UnusedFireType", 23);
        s.SetInt("ChoisedFireType", 2);
        s.SetInt("ChoisedSeOn", 0);
        s.SetInt("FirstUFO", 1);
        s.SetInt("GetCoinLevel", 11);
    });
    // The capture opens before Boot, because stored values are checked while the controller
    // starts.
    ScopedLogCapture capture;
    Boot();
    EXPECT_EQ(gm->progressCondtion, 2);
    EXPECT_EQ(gm->clearCount, 3);
    EXPECT_EQ(gm->playerCoin(), 1234);
    EXPECT_EQ(gm->unusedFiretypeList, (std::vector<FT>{FT::RADIAL_FIRE, FT::RAPID_FIRE}));
    EXPECT_EQ(gm->nowFireType, FT::RADIAL_FIRE);
    EXPECT_FALSE(gm->isSoundPlay());
    EXPECT_EQ(AudioListener::volume(), 0.0f) << "the stored choice mutes at start";
    EXPECT_TRUE(gm->isFirstUfoApper());
    EXPECT_EQ(gm->levelUpManager->GetLevel(Kind::GET_COIN), 11);
    // Level 1 gives a factor of 1.0 and each further level adds 0.1, so level 11 is ten steps up
    // and doubles the coins.
    EXPECT_FLOAT_EQ(gm->levelUpManager->status_getCoin(), 1.0f + 0.1f * 10.0f);
    EXPECT_EQ(capture.Count(Level::Error), 0) << "valid values raise nothing";
}

// The eleven are the balance, the progress, the clear count, the unused fire types and the seven
// levels. Six of them are given values a fresh start would not produce, so stale defaults on disk
// cannot pass for a save.
TEST_F(GameManagerSaveTest, SaveWritesTheElevenKeysAndLeavesNothingPending) {
    Boot();
    gm->haveCoin = 777;
    gm->progressCondtion = 1;
    gm->clearCount = 2;
    gm->unusedFiretypeList = {FT::PIERECE};
    gm->levelUpManager->SetLevel(Kind::EXPLOSITON_POWER, 5);
    gm->levelUpManager->SetLevel(Kind::PIERECE_POWER, 3);
    gm->Save();
    EXPECT_FALSE(store().HasPendingWrites());
    Store disk = OnDisk();
    EXPECT_EQ(disk.GetInt("HaveCoin", 0), 777);
    EXPECT_EQ(disk.GetInt("progressCondition", 0), 1);
    EXPECT_EQ(disk.GetInt("clearCount", 0), 2);
    EXPECT_EQ(disk.GetInt("UnusedFireType", 0), 4);
    EXPECT_EQ(disk.GetInt("ExplosionPowerLevel", 0), 5);
    EXPECT_EQ(disk.GetInt("PierecePower", 0), 3);
}

// The keys left alone are ChoisedSeOn, FirstUFO and LastPlayStage. Each of the other seeded keys
// starts from a value that differs from its reset value, so the checks can tell a reset from a key
// that was never touched.
TEST_F(GameManagerSaveTest, DeleteSaveDataResetsEverythingButItsThreeKeysAndEntersTheTitle) {
    Seed([](Store& s) {
        s.SetInt("privacyPolicyFlg", 1);
        s.SetInt("HaveCoin", 500);
        s.SetInt("progressCondition", 2);
        s.SetInt("clearCount", 2);
        s.SetInt("UnusedFireType", 3);
        s.SetString("LoginTime", "2026/12/23 20:42:05");
        s.SetInt("ChoisedFireType", 1);
        s.SetInt("ChoisedSeOn", 0);
        s.SetInt("FirstUFO", 1);
        s.SetInt("ExplosionRadiusLevel", 7);
    });
    Boot();
    // Opened after Boot, so the start-up's own title entry is not counted along with the one the
    // reset makes.
    ScopedLogCapture capture;
    gm->DeleteSaveData();
    EXPECT_EQ(capture.Count(Level::Info, "InitializeScene TITLE from TITLE"), 1);
    EXPECT_EQ(gm->nowScene(), GameManager::Scene::TITLE);
    EXPECT_EQ(gm->playerCoin(), 0);
    EXPECT_EQ(gm->progressCondtion, 0);
    EXPECT_EQ(gm->clearCount, 0);
    EXPECT_TRUE(gm->unusedFiretypeList.empty());
    EXPECT_EQ(gm->nowFireType, FT::STANDARD);
    EXPECT_EQ(gm->levelUpManager->GetLevel(Kind::EXPLOSION_RADIUS), 1);
    EXPECT_FALSE(gm->isSoundPlay()) << "the sound choice is kept";
    EXPECT_TRUE(gm->isFirstUfoApper()) << "the owed UFO is kept";

    Store disk = OnDisk();
    EXPECT_EQ(disk.GetInt("privacyPolicyFlg", -1), 0);
    EXPECT_TRUE(title().privacyPolicyHideAction) << "the consent dialog shows again";
    EXPECT_EQ(disk.GetString("LoginTime", "?"), "");
    EXPECT_EQ(disk.GetInt("ChoisedFireType", -1), 0);
    EXPECT_EQ(disk.GetInt("UnusedFireType", -1), 0);
    EXPECT_EQ(disk.GetInt("ExplosionRadiusLevel", -1), 1);
    EXPECT_EQ(disk.GetInt("ChoisedSeOn", -1), 0);
    EXPECT_EQ(disk.GetInt("FirstUFO", -1), 1);
    // The new title entry loads a stage of its own and records it; the key itself is not reset.
    EXPECT_TRUE(HoldsInt(disk, "LastPlayStage"));
}

// Adding a type twice keeps one entry. Choosing a type takes it off the list and flushes the
// choice at once, but the shortened list stays in memory: the file still holds 0 here, and the
// next save would write 4 for the remaining PIERECE.
TEST_F(GameManagerSaveTest, ChosenFireTypeIsFlushedAndNoLongerNew) {
    Boot();
    gm->AddUnusedFiretype(FT::RAPID_FIRE);
    gm->AddUnusedFiretype(FT::RAPID_FIRE);
    gm->AddUnusedFiretype(FT::PIERECE);
    EXPECT_EQ(gm->unusedFiretypeList, (std::vector<FT>{FT::RAPID_FIRE, FT::PIERECE}));
    gm->ChoiseFireType(FT::RAPID_FIRE);
    EXPECT_EQ(gm->nowFireType, FT::RAPID_FIRE);
    EXPECT_EQ(gm->unusedFiretypeList, (std::vector<FT>{FT::PIERECE}));
    EXPECT_EQ(OnDisk().GetInt("ChoisedFireType", -1), 1);
    EXPECT_EQ(OnDisk().GetInt("UnusedFireType", -1), 0) << "the list waits for the next save";
}

TEST_F(GameManagerSaveTest, FireTypesOutsideTheFourAreIgnored) {
    Boot();
    ScopedLogCapture capture;
    // The valid types are 0 to 3, so -1 and 4 sit just outside either end. Three bad values
    // through two calls give the six errors counted below.
    for (int bad : {-1, 4, 9}) {
        gm->ChoiseFireType(static_cast<FT>(bad));
        gm->AddUnusedFiretype(static_cast<FT>(bad));
    }
    EXPECT_EQ(gm->nowFireType, FT::STANDARD);
    EXPECT_TRUE(gm->unusedFiretypeList.empty());
    EXPECT_EQ(OnDisk().GetInt("ChoisedFireType", -1), 0);
    EXPECT_EQ(capture.Count(Level::Error), 6);
}

// One row per odd stored value: what the game uses, the error line, and what the store holds
// after the title entry's save.
struct BadValue {
    const char* key;
    // The alternative held here selects SetInt, SetString or SetFloat, so a row can also store a
    // value under the right key with the wrong type.
    std::variant<int, std::string, float> stored;
    std::function<int(GameManager&)> read;
    int expected;
    std::optional<int> storedAfter;  // none: the key is not rewritten by the start-up
};

TEST_F(GameManagerSaveTest, OddStoredValuesGetOneErrorLineAndANeutralValue) {
    auto coins = [](GameManager& g) { return g.haveCoin; };
    auto progress = [](GameManager& g) { return g.progressCondtion; };
    auto cycles = [](GameManager& g) { return g.clearCount; };
    auto fireType = [](GameManager& g) { return static_cast<int>(g.nowFireType); };
    // The list is packed again so that it compares as an int like the other readings.
    auto unused = [](GameManager& g) { return GameManager::FireTypeList2Int(g.unusedFiretypeList); };
    auto sound = [](GameManager& g) { return g.soundPlayFlg; };
    auto ufo = [](GameManager& g) { return g.ufoFirstApperFlg; };
    auto power = [](GameManager& g) { return g.levelUpManager->GetLevel(Kind::EXPLOSITON_POWER); };
    auto rapid = [](GameManager& g) { return g.levelUpManager->GetLevel(Kind::RAPID_FIRE_NUM); };
    // Numbers above a range are cut to its end: 5,000,000 coins become 999,999, progress 7 becomes
    // 2 and a rapid-fire level of 20 becomes 9. Negative counts and values of the wrong type
    // become 0, and a level below 1 becomes 1. A switch that is neither 0 nor 1 takes its default,
    // which is 1 for sound and 0 for the UFO. The packed 3322 unpacks to 2 and 3 without the
    // repeats and packs again as 23.
    const BadValue rows[] = {
        {"HaveCoin", -5, coins, 0, 0},
        {"HaveCoin", 5'000'000, coins, 999'999, 999'999},
        {"HaveCoin", std::string("lots"), coins, 0, 0},
        {"HaveCoin", 12.5f, coins, 0, 0},
        {"clearCount", -3, cycles, 0, 0},
        {"progressCondition", -1, progress, 0, 0},
        {"progressCondition", 7, progress, 2, 2},
        {"progressCondition", 3, progress, 2, 2},
        {"ChoisedFireType", 9, fireType, 0, 0},
        {"ChoisedFireType", -1, fireType, 0, 0},
        {"ChoisedFireType", std::string("PIERECE"), fireType, 0, 0},
        {"UnusedFireType", 105, unused, 1, 1},
        {"UnusedFireType", 3322, unused, 23, 23},
        {"ChoisedSeOn", 7, sound, 1, 1},
        {"FirstUFO", 2, ufo, 0, 0},
        {"ExplosionPowerLevel", 0, power, 1, 1},
        {"ExplosionPowerLevel", -40, power, 1, 1},
        {"RapidFireNum", 20, rapid, 9, 9},
    };
    for (const BadValue& row : rows) {
        SCOPED_TRACE(row.key);
        Seed([&](Store& s) {
            // The previous row's start-up has saved a full set of keys, so the store is emptied
            // before the next odd value goes in.
            s.DeleteAll();
            s.SetInt("clearCount", 2);  // a neighbour that must stay untouched
            if (auto* i = std::get_if<int>(&row.stored)) s.SetInt(row.key, *i);
            if (auto* t = std::get_if<std::string>(&row.stored)) s.SetString(row.key, *t);
            if (auto* f = std::get_if<float>(&row.stored)) s.SetFloat(row.key, *f);
        });
        ScopedLogCapture capture;
        Boot();
        EXPECT_EQ(row.read(*gm), row.expected);
        // The error line must name the key in quotes. The total below then shows that the other
        // keys loaded without complaint.
        EXPECT_EQ(capture.Count(Level::Error, std::string("\"") + row.key + "\""), 1);
        EXPECT_EQ(capture.Count(Level::Error), 1) << "nothing else is odd";
        EXPECT_EQ(gm->nowScene(), GameManager::Scene::TITLE);
        Store disk = OnDisk();
        if (row.storedAfter) {
            EXPECT_EQ(disk.GetInt(row.key, -99), *row.storedAfter);
        }
        // In its own row clearCount was overwritten by the odd value after the 2 was set, so the
        // neighbour check does not apply there.
        if (std::string(row.key) != "clearCount") {
            EXPECT_EQ(disk.GetInt("clearCount", -99), 2);
        }
        // The old scene is torn down before the next row seeds the store and boots again.
        scene.reset();
    }
}

TEST_F(GameManagerSaveTest, ClearedLastStageReadsAsNoneWithoutAnError) {
    Seed([](Store& s) { s.SetString("LastPlayStage", ""); });
    // With no usable last stage the title draws one. The draw of 1 picks breakage stage 1, which
    // is recorded as 0 * 1000 + 1 = 1.
    random.ranges = {1};
    ScopedLogCapture capture;
    Boot();
    EXPECT_EQ(capture.Count(Level::Error), 0);
    EXPECT_EQ(capture.Count(Level::Info, "BREAKEGE_RATIO_STAGE[1]"), 1) << "a random stage is chosen";
    EXPECT_EQ(OnDisk().GetInt("LastPlayStage", -1), 1);
}

// ---- Upgrade levels ----------------------------------------------------------------------

TEST(LevelUpManagerTest, SetLevelCapsAtTheMaximumWithoutALowerBound) {
    LevelUpManager levels;
    struct Case {
        Kind kind;
        int asked;
        int level;
    };
    // The maximum depends on the kind, 9 for rapid fire and 99 for explosion power, and 99 against
    // 100 tests both sides of it. SetLevel lets 0 and -3 through; the lower bound of 1 seen for
    // stored levels is applied on loading, so other callers must not expect it here.
    for (Case c : {Case{Kind::RAPID_FIRE_NUM, 20, 9}, Case{Kind::RAPID_FIRE_NUM, 0, 0},
                   Case{Kind::EXPLOSITON_POWER, 99, 99}, Case{Kind::EXPLOSITON_POWER, 100, 99},
                   Case{Kind::PIERECE_POWER, -3, -3}}) {
        levels.SetLevel(c.kind, c.asked);
        EXPECT_EQ(levels.GetLevel(c.kind), c.level) << static_cast<int>(c.kind) << " " << c.asked;
    }
    levels.LevelReset(Kind::RAPID_FIRE_NUM);
    EXPECT_EQ(levels.GetLevel(Kind::RAPID_FIRE_NUM), 1);
    // The end marker has no level of its own: setting it has no effect and reading it gives 0.
    levels.SetLevel(Kind::NONE_OR_NUM, 5);
    EXPECT_EQ(levels.GetLevel(Kind::NONE_OR_NUM), 0);
    EXPECT_EQ(levels.GetCost(Kind::SHOTGUN_SHELLS_NUM), 10000);
    EXPECT_EQ(levels.GetMaxLevel(Kind::ADDITIONAL_SHELLS_NUM), 9);
}

TEST(LevelUpManagerTest, CoinGainIsComputedInSinglePrecision) {
    LevelUpManager levels;
    levels.getCoinOneLevelValue = 0.1f;
    levels.SetLevel(Kind::GET_COIN, 2);
    // An exact comparison on purpose, because the rounding in the next check depends on the last
    // bit of this factor.
    EXPECT_EQ(levels.status_getCoin(), 1.1f);
    // 1.1f × 150 is exactly 165 in float; in double it lands just above and would round up.
    EXPECT_EQ(static_cast<int>(std::ceil(levels.status_getCoin() * 150.0f)), 165);
    levels.SetLevel(Kind::GET_COIN, 11);
    // Level 11 is ten steps above level 1, and the result must match the float expression bit for
    // bit.
    EXPECT_EQ(levels.status_getCoin(), 1.0f + 0.1f * 10.0f);
}

}  // namespace
}  // namespace tt::test
