/*
 * Covers the upgrade levels from three sides: buying them, turning them into values, and using
 * them in a running game. Purchases run on a bare controller whose balance is set directly, and go
 * through LevelCheckAndUp, which tests price and maximum before it hands over to LevelUP. The
 * value tests fill a manager's lists by hand and compare exact single-precision results. The last
 * tests boot the game to see the purchase, the balance and the cannon work together.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/GameManager.h"
#include "platform/analytics/ScopedRecordingAnalytics.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "tests/game/GameFixture.h"
#include "upgrades/LevelUpManager.h"

namespace tt::test {
namespace {

using Kind = LevelUpManager::PowerUpType;
using log::Level;
using log::ScopedLogCapture;

/// A controller with its level manager and nothing else: purchases only need the balance.
struct Purchase : ::testing::Test {
    Scene scene{"Upgrades"};
    ScopedRecordingAnalytics analytics;
    GameManager* gm = nullptr;
    LevelUpManager* levels = nullptr;

    Purchase() {
        // The scene is made active before the components are added, and taken out again in the
        // destructor, since the member is about to be destroyed and must not stay registered.
        Scene::SetActive(&scene);
        GameObject* go = scene.CreateObject("GameManager");
        gm = go->AddComponent<GameManager>();
        levels = go->AddComponent<LevelUpManager>();
        gm->levelUpManager = levels;
        gm->maxHaveCoin = 99'999'999;
    }
    ~Purchase() override { Scene::SetActive(nullptr); }

    int LevelUpEvents() const {
        int n = 0;
        // The comparison yields 0 or 1, so adding it up counts the matching events.
        for (const auto& e : analytics.events()) n += e.kind == AnalyticsEventKind::LevelUp;
        return n;
    }
};

TEST_F(Purchase, PriceIsLevelTimesCostAndTheBalanceMustCoverIt) {
    struct Case {
        const char* name;
        Kind kind;
        int level;
        int coins;
        int64_t price;
        bool bought;
    };
    // The price is the level before the purchase times the cost of the kind: 3 × 10000 = 30000 for
    // radial, 8 × 1000 = 8000 for rapid. A balance equal to the price is enough. At the maximum a
    // price is still worked out, 99 × 100 = 9900, but the purchase is refused however many coins
    // there are.
    const Case cases[] = {
        {"power level 1", Kind::EXPLOSITON_POWER, 1, 100, 100, true},
        {"power level 2", Kind::EXPLOSITON_POWER, 2, 200, 200, true},
        {"power level 98, exact coins", Kind::EXPLOSITON_POWER, 98, 9800, 9800, true},
        {"power level 98, one short", Kind::EXPLOSITON_POWER, 98, 9799, 9800, false},
        {"power at its maximum", Kind::EXPLOSITON_POWER, 99, 1'000'000, 9900, false},
        {"radial level 3", Kind::SHOTGUN_SHELLS_NUM, 3, 30000, 30000, true},
        {"radial level 3, one short", Kind::SHOTGUN_SHELLS_NUM, 3, 29999, 30000, false},
        {"rapid level 8, last level", Kind::RAPID_FIRE_NUM, 8, 8000, 8000, true},
        {"pierce at its maximum", Kind::PIERECE_POWER, 9, 1'000'000, 90000, false},
        {"level 0 set from code is free", Kind::GET_COIN, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        levels->SetLevel(c.kind, c.level);
        gm->haveCoin = c.coins;
        // Cleared after the level and the balance are in place, so that the count below belongs to
        // this row's purchase alone.
        analytics.Clear();
        EXPECT_EQ(levels->GetPrice(c.kind), c.price);
        levels->LevelCheckAndUp(c.kind);
        EXPECT_EQ(levels->GetLevel(c.kind), c.level + (c.bought ? 1 : 0));
        EXPECT_EQ(gm->haveCoin, c.coins - (c.bought ? c.price : 0));
        EXPECT_EQ(LevelUpEvents(), c.bought ? 1 : 0);
    }
}

TEST_F(Purchase, NoKindCostsNothingAndChangesNothing) {
    gm->haveCoin = 500;
    levels->LevelCheckAndUp(Kind::NONE_OR_NUM);
    // A number outside the enumeration has to be treated like NONE_OR_NUM: no coins taken, no
    // event sent and no level changed.
    levels->LevelCheckAndUp(static_cast<Kind>(42));
    EXPECT_EQ(gm->haveCoin, 500);
    EXPECT_EQ(LevelUpEvents(), 0);
    // NONE_OR_NUM stands after the real kinds, so its value doubles as their number and bounds the
    // loop. Levels start at 1.
    for (int i = 0; i < static_cast<int>(Kind::NONE_OR_NUM); ++i)
        EXPECT_EQ(levels->GetLevel(static_cast<Kind>(i)), 1);
}

TEST_F(Purchase, PricesBeyond32BitsAreRefusedNotWrapped) {
    levels->piercePowerCost = 1'000'000'000;
    // The maximum is raised above level 5, so the refusal must come from the price and not from
    // the level.
    levels->piercePowerMaxLevel = 100;
    levels->SetLevel(Kind::PIERECE_POWER, 5);
    // The price is 5 × 1,000,000,000, and less 2^32 = 4,294,967,296 that leaves exactly this
    // balance. A price cut to 32 bits would look just affordable, so the purchase would go
    // through.
    gm->haveCoin = 705'032'704;  // 5e9 wrapped to 32 bits
    EXPECT_EQ(levels->GetPrice(Kind::PIERECE_POWER), int64_t{5'000'000'000});
    levels->LevelCheckAndUp(Kind::PIERECE_POWER);
    EXPECT_EQ(levels->GetLevel(Kind::PIERECE_POWER), 5);
    EXPECT_EQ(gm->haveCoin, 705'032'704);
}

TEST_F(Purchase, ANegativeLevelNeverTurnsAPurchaseIntoACredit) {
    // The price would be -3 times the cost, a negative number which a balance of 10 covers, and
    // subtracting it would add coins. The purchase has to be refused, with an error line, before
    // the balance is touched.
    levels->SetLevel(Kind::EXPLOSION_RADIUS, -3);
    gm->haveCoin = 10;
    ScopedLogCapture capture;
    levels->LevelCheckAndUp(Kind::EXPLOSION_RADIUS);
    EXPECT_EQ(gm->haveCoin, 10);
    EXPECT_EQ(capture.Count(Level::Error, "refused"), 1);
}

TEST_F(Purchase, WithoutAControllerNothingIsBought) {
    // Built on its own, attached to no object, so there is no balance to pay from. The call has to
    // return quietly and leave the level at its starting value.
    LevelUpManager lone;
    lone.LevelCheckAndUp(Kind::GET_COIN);
    EXPECT_EQ(lone.GetLevel(Kind::GET_COIN), 1);
}

TEST_F(Purchase, LevelUpSendsTheNewLevelUnderEachKindsName) {
    struct Case {
        Kind kind;
        const char* parameter;
    };
    const Case cases[] = {{Kind::EXPLOSITON_POWER, "power"},   {Kind::EXPLOSION_RADIUS, "radius"},
                          {Kind::GET_COIN, "coin"},            {Kind::ADDITIONAL_SHELLS_NUM, "shell_num"},
                          {Kind::RAPID_FIRE_NUM, "rapid_num"}, {Kind::SHOTGUN_SHELLS_NUM, "shotgun_num"},
                          {Kind::PIERECE_POWER, "pierece"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameter);
        // LevelUP is called directly here, past the checks of price and maximum, so the balance
        // plays no part. The event must carry the level after the step, 5, and not the 4 set here.
        levels->SetLevel(c.kind, 4);
        analytics.Clear();
        levels->LevelUP(c.kind);
        // Fatal, because the next line reads the first event.
        ASSERT_EQ(analytics.events().size(), 1u);
        const AnalyticsEvent& e = analytics.events()[0];
        EXPECT_EQ(e.kind, AnalyticsEventKind::LevelUp);
        EXPECT_EQ(e.name.value_or(""), "LevelUP");
        EXPECT_EQ(e.params, (AnalyticsParams{{c.parameter, 5}}));
        EXPECT_EQ(levels->GetLevel(c.kind), 5);
    }
    analytics.Clear();
    levels->LevelUP(Kind::NONE_OR_NUM);
    EXPECT_TRUE(analytics.events().empty());
}

TEST_F(Purchase, LevelUpPassesTheMaximumAndTheSlotSeesTheNewLevel) {
    levels->SetLevel(Kind::ADDITIONAL_SHELLS_NUM, 9);
    int seen = -1;
    int eventsBefore = -1;
    // The slot runs inside LevelUP, after the level is raised and before the event is sent. It
    // therefore sees level 10 and still counts no events, an order that whoever fills the slot can
    // rely on.
    levels->additionalShellsLevelUpAction = [&] {
        seen = levels->GetLevel(Kind::ADDITIONAL_SHELLS_NUM);
        eventsBefore = LevelUpEvents();
    };
    levels->LevelUP(Kind::ADDITIONAL_SHELLS_NUM);
    EXPECT_EQ(seen, 10) << "LevelUP itself does not stop at the maximum";
    EXPECT_EQ(eventsBefore, 0) << "the event follows the level and the slot";
    EXPECT_EQ(LevelUpEvents(), 1);
    levels->LevelUP(Kind::RAPID_FIRE_NUM);
    EXPECT_EQ(seen, 10) << "only ADDITIONAL_SHELLS_NUM runs the slot";
}

// ---- Values ------------------------------------------------------------------------------

/// The shipped lists: [STANDARD, RAPID_FIRE, RADIAL_FIRE, PIERECE].
void ShipLists(LevelUpManager& m) {
    // The lists are matched by position: entry i of the fire types owns entry i of the defaults
    // and of the steps. RAPID_FIRE at index 1 has power 16 and gains 1.6 per level. They have to
    // stay in the same order and of equal length.
    const std::vector<FireType> types{FireType::STANDARD, FireType::RAPID_FIRE, FireType::RADIAL_FIRE,
                                      FireType::PIERECE};
    m.fireTypes1 = types;
    m.powerDefault = {40.0f, 16.0f, 14.0f, 24.0f};
    m.powerOneLevelValue = {4.0f, 1.6f, 1.4f, 2.4f};
    m.fireTypes2 = types;
    m.blastDefault = {3.0f, 1.5f, 1.2f, 2.0f};
    m.blastOneLevelValue = {0.15f, 0.08f, 0.06f, 0.1f};
}

TEST(LevelUpManagerTest, FireTypeValuesRoundTheProductAndTheSumEachToSinglePrecision) {
    LevelUpManager m;
    ShipLists(m);
    struct Case {
        const char* name;
        FireType type;
        int powerLevel;
        int blastLevel;
        float power;
        float blast;
    };
    // Where one of the values differs from the same sum formed in double and rounded once, the
    // literal is the single-precision result (30.4000015f, not 30.4f; 4.9499998f, not 4.95f).
    const Case cases[] = {
        {"level 1 is the default", FireType::STANDARD, 1, 1, 40.0f, 3.0f},
        {"standard", FireType::STANDARD, 11, 14, 80.0f, 4.9499998f},
        {"rapid", FireType::RAPID_FIRE, 10, 12, 30.4000015f, 2.3800001f},
        {"radial", FireType::RADIAL_FIRE, 10, 11, 26.5999985f, 1.79999995f},
        {"pierce", FireType::PIERECE, 8, 14, 40.8000031f, 3.3000002f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m.SetLevel(Kind::EXPLOSITON_POWER, c.powerLevel);
        m.SetLevel(Kind::EXPLOSION_RADIUS, c.blastLevel);
        EXPECT_EQ(m.GetPowerStatus(c.type), c.power);
        EXPECT_EQ(m.GetBlastStatus(c.type), c.blast);
    }
    // If both literals were the same float, the rapid row would accept either way of calculating
    // and prove nothing.
    EXPECT_NE(30.4000015f, 30.4f) << "the rapid row tells single from double precision";
    // The defaults leave the level out of account: the last row set power to 8 and blast to 14,
    // yet the plain list entries come back.
    EXPECT_EQ(m.GetPowerDefault(FireType::PIERECE), 24.0f);
    EXPECT_EQ(m.GetBlastDefault(FireType::RADIAL_FIRE), 1.2f);
}

TEST(LevelUpManagerTest, FactorsAndCountsFollowTheirLevels) {
    LevelUpManager m;
    m.getCoinOneLevelValue = 0.1f;
    m.rewardCoinOneLevelValue = 0.1f;
    m.additionalShellsOneLevelValue = 1;
    m.rapidFireNumDefault = 3;
    m.rapidFireNumOneLevelValue = 1;
    m.shotGunShellsNumDefault = 3;
    m.shotGunShellsNumOneLevelValue = 1;
    m.piercePowerDefault = 2;
    m.piercePowerOneLevelValue = 1;
    // Level 11 is ten steps above the first, so both coin factors become 1 + 0.1 × 10 = 2. The
    // reward ratio has a step of its own but shares the GET_COIN level.
    m.SetLevel(Kind::GET_COIN, 11);
    m.SetLevel(Kind::ADDITIONAL_SHELLS_NUM, 4);
    m.SetLevel(Kind::RAPID_FIRE_NUM, 5);
    m.SetLevel(Kind::SHOTGUN_SHELLS_NUM, 9);
    m.SetLevel(Kind::PIERECE_POWER, 2);
    EXPECT_EQ(m.status_getCoin(), 2.0f);
    EXPECT_EQ(m.status_rewardCoinRatio(), 2.0f);
    m.SetLevel(Kind::GET_COIN, 10);
    EXPECT_EQ(m.status_getCoin(), 1.90000010f) << "1 + 0.1f × 9 in single precision";
    EXPECT_EQ(m.GetUniqueStatus(Kind::ADDITIONAL_SHELLS_NUM), 4);
    // Default plus step times (level - 1): 3 + 1 × 4 = 7 for rapid fire, 3 + 1 × 8 = 11 for the
    // shotgun and 2 + 1 × 1 = 3 for pierce. The named getters further down must agree with these.
    EXPECT_EQ(m.GetUniqueStatus(Kind::RAPID_FIRE_NUM), 7);
    EXPECT_EQ(m.GetUniqueStatus(Kind::SHOTGUN_SHELLS_NUM), 11);
    EXPECT_EQ(m.GetUniqueStatus(Kind::PIERECE_POWER), 3);
    EXPECT_EQ(m.status_rapidFireNum(), 7);
    EXPECT_EQ(m.status_shotGumShellsNum(), 11);
    EXPECT_EQ(m.status_piercePower(), 3);
    // These kinds belong to no single fire type, so they have no unique value and give 0.
    for (Kind other : {Kind::EXPLOSITON_POWER, Kind::EXPLOSION_RADIUS, Kind::GET_COIN, Kind::NONE_OR_NUM})
        EXPECT_EQ(m.GetUniqueStatus(other), 0) << static_cast<int>(other);
    m.SetLevel(Kind::RAPID_FIRE_NUM, 0);
    // The formula isn't clamped: 3 + 1 × (0 - 1) = 2.
    EXPECT_EQ(m.status_rapidFireNum(), 2) << "level 0 is one step below the default";
}

TEST(LevelUpManagerTest, EachFireTypeHasItsOwnKind) {
    EXPECT_EQ(LevelUpManager::GetFireTypeUniquePowerUp(FireType::STANDARD), Kind::ADDITIONAL_SHELLS_NUM);
    EXPECT_EQ(LevelUpManager::GetFireTypeUniquePowerUp(FireType::RAPID_FIRE), Kind::RAPID_FIRE_NUM);
    EXPECT_EQ(LevelUpManager::GetFireTypeUniquePowerUp(FireType::RADIAL_FIRE), Kind::SHOTGUN_SHELLS_NUM);
    EXPECT_EQ(LevelUpManager::GetFireTypeUniquePowerUp(FireType::PIERECE), Kind::PIERECE_POWER);
    EXPECT_EQ(LevelUpManager::GetFireTypeUniquePowerUp(FireType::NONE_OR_NUM), Kind::NONE_OR_NUM);
    // A fire type outside the enumeration maps to the same "no kind" result as NONE_OR_NUM.
    EXPECT_EQ(LevelUpManager::GetFireTypeUniquePowerUp(static_cast<FireType>(9)), Kind::NONE_OR_NUM);
}

TEST(LevelUpManagerTest, AMissingFireTypeLogsTheLineAndYieldsZero) {
    LevelUpManager m;
    ShipLists(m);
    // Types are taken out of the lists while the value lists keep all four entries. The lookup
    // goes by type, so a value left without its type must not be used.
    m.fireTypes1 = {FireType::STANDARD, FireType::RAPID_FIRE, FireType::RADIAL_FIRE};
    m.fireTypes2 = {FireType::STANDARD};
    ScopedLogCapture capture;
    EXPECT_EQ(m.GetPowerStatus(FireType::PIERECE), 0.0f);
    EXPECT_EQ(m.GetPowerDefault(FireType::PIERECE), 0.0f);
    EXPECT_EQ(m.GetBlastStatus(FireType::RAPID_FIRE), 0.0f);
    EXPECT_EQ(m.GetBlastStatus(FireType::NONE_OR_NUM), 0.0f);
    EXPECT_EQ(m.GetPowerStatus(static_cast<FireType>(7)), 0.0f);
    // Each failed lookup writes its own line, so asking for the status and then the default of
    // PIERECE gives the same line twice. The opening words tell the power list from the blast
    // list, and a type without a name is printed as its number, 7.
    EXPECT_EQ(capture.errors(), (std::vector<std::string>{
                                    "爆発威力に砲撃タイプ：PIERECEのステータスが設定されていません",
                                    "爆発威力に砲撃タイプ：PIERECEのステータスが設定されていません",
                                    "爆発範囲に砲撃タイプ：RAPID_FIREのステータスが設定されていません",
                                    "爆発範囲に砲撃タイプ：NONE_OR_NUMのステータスが設定されていません",
                                    "爆発威力に砲撃タイプ：7のステータスが設定されていません",
                                }));
}

TEST(LevelUpManagerTest, AShortValueListIsReportedAtLoadAndItsMissingEntriesGiveZero) {
    Scene scene;
    GameObject* go = scene.CreateObject("Levels");
    ScopedLogCapture capture;
    LevelUpManager* m = nullptr;
    {
        // Fields set before Awake, as a scene file would.
        GameObject tmpl("T");
        LevelUpManager* t = tmpl.AddComponent<LevelUpManager>();
        ShipLists(*t);
        // Drops the last step, so PIERECE at index 3 keeps its type and default but has no step,
        // while the entries before it stay aligned.
        t->powerOneLevelValue.pop_back();
        // The copy carries over the fields as set on the template and wakes up in the scene with
        // them. That is when the lengths are compared and the short list is reported, which the
        // capture made earlier picks up.
        GameObject* copy = scene.Instantiate(tmpl, go);
        m = copy->GetComponent<LevelUpManager>();
    }
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(capture.Count(Level::Error, "powerOneLevelValue (3)"), 1);
    EXPECT_EQ(capture.Count(Level::Error, "blastOneLevelValue"), 0) << "the radius lists agree";
    m->SetLevel(Kind::EXPLOSITON_POWER, 3);
    // Entries in front of the gap work as usual: level 3 is two steps above the default. The one
    // without a step gives 0, not its bare default, and logs the same line as a type that isn't
    // listed.
    EXPECT_EQ(m->GetPowerStatus(FireType::RADIAL_FIRE), 14.0f + 1.4f * 2.0f);
    EXPECT_EQ(m->GetPowerStatus(FireType::PIERECE), 0.0f);
    EXPECT_EQ(capture.Count(Level::Error, "爆発威力に砲撃タイプ：PIERECEのステータスが設定されていません"), 1);
}

// ---- Through the controller --------------------------------------------------------------

class LevelUpThroughGame : public GameFixture {};

TEST_F(LevelUpThroughGame, FromAlmostMaxOnePurchaseReachesTheMaximumAndTheNextIsRefused) {
    Boot();
    // Puts each kind one level below its own maximum, so a single purchase reaches the top and a
    // second one has to be turned away.
    gm->LevelAlmostMax();
    LevelUpManager& m = *gm->levelUpManager;
    for (int i = 0; i < static_cast<int>(Kind::NONE_OR_NUM); ++i) {
        const auto kind = static_cast<Kind>(i);
        SCOPED_TRACE(i);
        // Refilled for each kind so that the balance covers the price and the maximum is the only
        // ground for refusing the second purchase.
        gm->haveCoin = 5'000'000;
        m.LevelCheckAndUp(kind);
        EXPECT_EQ(m.GetLevel(kind), m.GetMaxLevel(kind));
        EXPECT_TRUE(m.IsMaxLevel(kind));
        const int afterFirst = gm->haveCoin;
        // Charged at the level before the purchase, one below the maximum: for power that is 98 ×
        // 100 = 9800, leaving 4,990,200.
        EXPECT_EQ(afterFirst, 5'000'000 - (m.GetMaxLevel(kind) - 1) * m.GetCost(kind));
        m.LevelCheckAndUp(kind);
        EXPECT_EQ(m.GetLevel(kind), m.GetMaxLevel(kind));
        EXPECT_EQ(gm->haveCoin, afterFirst);
    }
}

TEST_F(LevelUpThroughGame, BuyingAdditionalShellsAddsOneShellAtOnceWhateverTheStep) {
    Boot();
    // A step other than 1 separates the two effects: the level's value would grow by 3, but the
    // cannon in play receives exactly one shell.
    gm->levelUpManager->additionalShellsOneLevelValue = 3;
    StartGame();
    const int before = gm->cannon->remainingShells;
    // Exactly the price at level 1, so the balance must end at 0.
    gm->haveCoin = 100;
    gm->levelUpManager->LevelCheckAndUp(Kind::ADDITIONAL_SHELLS_NUM);
    EXPECT_EQ(gm->levelUpManager->GetLevel(Kind::ADDITIONAL_SHELLS_NUM), 2);
    EXPECT_EQ(gm->cannon->remainingShells, before + 1);
    EXPECT_EQ(gm->haveCoin, 0);
    EXPECT_EQ(analytics.Count(AnalyticsEventKind::LevelUp, "LevelUP"), 1);
}

}  // namespace
}  // namespace tt::test
