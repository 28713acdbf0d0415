/*
 * Maps each PowerUpType to a level field, a store key, a cost, a maximum and an analytics name
 * through matching switches, so the rest of the class can treat the kinds alike. Initialize pulls
 * the levels from the store into the fields, the status methods compute their values from those
 * fields on each call, and WriteLevels or Save puts them back. Buying runs through
 * LevelCheckAndUp: maximum, balance, payment, then LevelUP, which changes the field in memory and
 * does not write the store itself. Until Initialize has run, values come from the fields' initial
 * level of 1.
 */
#include "upgrades/LevelUpManager.h"

#include <algorithm>
#include <climits>
#include <string>
#include <utility>

#include "game/EnumText.h"
#include "game/GameManager.h"
#include "game/SaveStore.h"
#include "game/StoredInt.h"
#include "platform/analytics/Analytics.h"
#include "platform/core/Log.h"
#include "platform/data/ComponentRegistry.h"

namespace tt {

TT_REGISTER_COMPONENT(LevelUpManager);

namespace {
// Relies on NONE_OR_NUM following the last real kind and on the values being contiguous from 0, so
// loops visit 0..6. A new kind has to go before it and needs a case in SaveKey and LevelField,
// because the loops use both results without a null test.
constexpr int KIND_COUNT = static_cast<int>(LevelUpManager::PowerUpType::NONE_OR_NUM);

// FireTypeValue joins a head, the fire type's name and the tail into one log message.
constexpr const char* POWER_ERROR_HEAD = "爆発威力に砲撃タイプ：";
constexpr const char* BLAST_ERROR_HEAD = "爆発範囲に砲撃タイプ：";
constexpr const char* NOT_SET_TAIL = "のステータスが設定されていません";

LevelUpManager::PowerUpType Kind(int i) { return static_cast<LevelUpManager::PowerUpType>(i); }

/// default + step × (level − 1) as 32-bit game values; formed in 64 bits so an odd level set
/// from code saturates instead of overflowing.
int IntLevelValue(int32_t defaultValue, int32_t step, int32_t level) {
    // Widening comes before the subtraction and the product, so even the extreme 32-bit inputs
    // stay within 64 bits. Default 1, step 2 and level 5 give 1 + 2 × 4 = 9.
    const int64_t value = int64_t{defaultValue} + int64_t{step} * (int64_t{level} - 1);
    return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

/// default + step × float(level − 1): one multiplication and one addition, each rounded.
float FloatLevelValue(float defaultValue, float step, int32_t level) {
    // The subtraction is done in 64 bits, so a level of INT32_MIN does not overflow. Level 1 gives
    // 0 steps and therefore the plain default for a finite step.
    const float steps = static_cast<float>(int64_t{level} - 1);
    const float gain = step * steps;
    return defaultValue + gain;
}

// Reports only and leaves the lists as they are; FireTypeValue does its own bounds test at each
// lookup. With 4 types, 4 defaults and 3 steps, the fourth type yields 0.
void CheckLengths(const char* typesName, size_t types, const char* defaultsName, size_t defaults,
                  const char* stepsName, size_t steps) {
    if (types == defaults && types == steps) return;
    log::Error("LevelUpManager: {} ({}), {} ({}) and {} ({}) differ in length; types past the "
               "shortest get 0",
               typesName, types, defaultsName, defaults, stepsName, steps);
}
}  // namespace

void LevelUpManager::Awake() {
    // Power and blast have separate type lists, so the same fire type may sit at a different index
    // in each, and each triple is compared on its own.
    CheckLengths("fireTypes1", fireTypes1.size(), "powerDefault", powerDefault.size(),
                 "powerOneLevelValue", powerOneLevelValue.size());
    CheckLengths("fireTypes2", fireTypes2.size(), "blastDefault", blastDefault.size(),
                 "blastOneLevelValue", blastOneLevelValue.size());
}

const char* LevelUpManager::EventParameter(PowerUpType type) {
    switch (type) {
        case PowerUpType::EXPLOSITON_POWER: return "power";
        case PowerUpType::EXPLOSION_RADIUS: return "radius";
        case PowerUpType::GET_COIN: return "coin";
        case PowerUpType::ADDITIONAL_SHELLS_NUM: return "shell_num";
        case PowerUpType::RAPID_FIRE_NUM: return "rapid_num";
        case PowerUpType::SHOTGUN_SHELLS_NUM: return "shotgun_num";
        case PowerUpType::PIERECE_POWER: return "pierece";
        case PowerUpType::NONE_OR_NUM: break;
    }
    return nullptr;
}

// These strings tie the fields to saved progress: if one changes, Initialize finds the new key
// missing and that level starts again at 1.
const char* LevelUpManager::SaveKey(PowerUpType type) {
    switch (type) {
        case PowerUpType::EXPLOSITON_POWER: return SAVE_DATA_EXPLOSION_POWER_LEVEL;
        case PowerUpType::EXPLOSION_RADIUS: return SAVE_DATA_EXPLOSION_RADIUS_LEVEL;
        case PowerUpType::GET_COIN: return SAVE_DATA_GET_COIN_LEVEL;
        case PowerUpType::ADDITIONAL_SHELLS_NUM: return SAVE_DATA_ADDITIONAL_SHELLS_NUM_LEVEL;
        case PowerUpType::RAPID_FIRE_NUM: return SAVE_DATA_RAPID_FIRE_NUM_LEVEL;
        case PowerUpType::SHOTGUN_SHELLS_NUM: return SAVE_DATA_SHOTGUN_SHELLS_NUM_LEVEL;
        case PowerUpType::PIERECE_POWER: return SAVE_DATA_PIERECE_POWER_LEVEL;
        case PowerUpType::NONE_OR_NUM: break;
    }
    return nullptr;
}

int32_t* LevelUpManager::LevelField(PowerUpType type) {
    // as_const selects the const overload; without it the call would recurse into itself. Casting
    // const away is valid because this object is not const here.
    return const_cast<int32_t*>(std::as_const(*this).LevelField(type));
}

// Null doubles as the test for "not a real kind" in GetLevel, IsMaxLevel, SetLevel and LevelUP.
// The pointer aims into this component, so it must not outlive it.
const int32_t* LevelUpManager::LevelField(PowerUpType type) const {
    switch (type) {
        case PowerUpType::EXPLOSITON_POWER: return &powerLevel;
        case PowerUpType::EXPLOSION_RADIUS: return &blastLevel;
        case PowerUpType::GET_COIN: return &getCoinLevel;
        case PowerUpType::ADDITIONAL_SHELLS_NUM: return &additionalShellsLevel;
        case PowerUpType::RAPID_FIRE_NUM: return &rapidFireNumLevel;
        case PowerUpType::SHOTGUN_SHELLS_NUM: return &shotGunShellsNumLevel;
        case PowerUpType::PIERECE_POWER: return &piercePowerLevel;
        case PowerUpType::NONE_OR_NUM: break;
    }
    return nullptr;
}

void LevelUpManager::Initialize() {
    Store& store = SaveStore::Get();
    for (int i = 0; i < KIND_COUNT; ++i) {
        const PowerUpType kind = Kind(i);
        const char* key = SaveKey(kind);
        const int maxLevel = GetMaxLevel(kind);
        StoredInt stored = StoredInt::Read(store, key, 1);
        int level = stored.value;
        // Tested before the range, so an entry of the wrong type gets its own message. The entry
        // stays in the store here and is replaced by the next WriteLevels.
        if (stored.state == StoredInt::State::OtherType) {
            log::Error("stored \"{}\" holds {}, not a level; using 1", key, stored.found);
        } else if (level < 1 || level > maxLevel) {
            // The inner max keeps the upper bound from dropping below 1, which std::clamp does not
            // allow. With a maximum of 99, a stored 120 becomes 99 and a stored -3 becomes 1.
            level = std::clamp(level, 1, std::max(maxLevel, 1));
            log::Error("stored \"{}\" = {} is outside 1..{}; using {}", key, stored.found, maxLevel, level);
        }
        *LevelField(kind) = level;
        // A clamped level is not written back at this point; it lives in the field until
        // WriteLevels runs.
        if (stored.state == StoredInt::State::Missing) store.SetInt(key, level);
    }
}

void LevelUpManager::WriteLevels() {
    Store& store = SaveStore::Get();
    for (int i = 0; i < KIND_COUNT; ++i) store.SetInt(SaveKey(Kind(i)), *LevelField(Kind(i)));
}

void LevelUpManager::Save() {
    WriteLevels();
    SaveStore::Get().Flush();
}

int LevelUpManager::GetLevel(PowerUpType type) const {
    const int32_t* level = LevelField(type);
    return level ? *level : 0;
}

int LevelUpManager::GetCost(PowerUpType type) const {
    switch (type) {
        case PowerUpType::EXPLOSITON_POWER: return powerCost;
        case PowerUpType::EXPLOSION_RADIUS: return blastCost;
        case PowerUpType::GET_COIN: return coinGetCost;
        case PowerUpType::ADDITIONAL_SHELLS_NUM: return additonalShellsCost;
        case PowerUpType::RAPID_FIRE_NUM: return rapidFireNumCost;
        case PowerUpType::SHOTGUN_SHELLS_NUM: return shotGunShellsNumCost;
        case PowerUpType::PIERECE_POWER: return piercePowerCost;
        case PowerUpType::NONE_OR_NUM: break;
    }
    return 0;
}

int LevelUpManager::GetMaxLevel(PowerUpType type) const {
    switch (type) {
        case PowerUpType::EXPLOSITON_POWER: return powerMaxLevel;
        case PowerUpType::EXPLOSION_RADIUS: return blastMaxLevel;
        case PowerUpType::GET_COIN: return coinGetMaxLevel;
        case PowerUpType::ADDITIONAL_SHELLS_NUM: return additonalShellsMaxLevel;
        case PowerUpType::RAPID_FIRE_NUM: return rapidFireNumMaxLevel;
        case PowerUpType::SHOTGUN_SHELLS_NUM: return shotGunShellsNumMaxLevel;
        case PowerUpType::PIERECE_POWER: return piercePowerMaxLevel;
        case PowerUpType::NONE_OR_NUM: break;
    }
    return 0;
}

bool LevelUpManager::IsMaxLevel(PowerUpType type) const {
    // The field test comes first because an unknown kind has level 0 and maximum 0, and 0 >= 0
    // would report it as full. The comparison is >= because LevelUP can push a level past the
    // maximum.
    return LevelField(type) && GetLevel(type) >= GetMaxLevel(type);
}

void LevelUpManager::SetLevel(PowerUpType type, int level) {
    // With a maximum of 99, a request for 150 stores 99. Nothing is saved, no event is sent and
    // the shells callback does not run.
    if (int32_t* field = LevelField(type)) *field = std::min(level, GetMaxLevel(type));
}

int64_t LevelUpManager::GetPrice(PowerUpType type) const {
    // Both factors are widened first, as a large level times a cost such as 10000 would not fit in
    // 32 bits. The price grows with the current level: at cost 100, leaving level 3 costs 300.
    return int64_t{GetLevel(type)} * int64_t{GetCost(type)};
}

void LevelUpManager::LevelUP(PowerUpType type) {
    int32_t* level = LevelField(type);
    // Leaving here also keeps the null name that EventParameter returns for such kinds out of the
    // analytics call.
    if (!level) return;
    // Stops at INT32_MAX, since signed overflow is undefined; the callback and the event still
    // follow.
    if (*level < INT32_MAX) ++*level;
    // Runs after the increment, so a callback that reads status_additionalShellsNum gets the new
    // count. The emptiness test is needed because calling an empty std::function throws.
    if (type == PowerUpType::ADDITIONAL_SHELLS_NUM && additionalShellsLevelUpAction)
        additionalShellsLevelUpAction();
    Analytics::Get().LevelUp("LevelUP", {{EventParameter(type), *level}});
}

void LevelUpManager::LevelCheckAndUp(PowerUpType powerUpType) {
    if (IsMaxLevel(powerUpType)) return;
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    // Taken before LevelUP because the price depends on the current level: with cost 100, level 4
    // is charged 400, while after the increment it would read 500. A balance exactly equal to the
    // price is enough.
    const int64_t price = GetPrice(powerUpType);
    if (int64_t{gm->haveCoin} < price) return;
    // A negative price (a level below 0 set from code) reaches CoinPayment, which refuses it:
    // a purchase never becomes a credit.
    gm->CoinPayment(static_cast<int>(std::clamp<int64_t>(price, INT32_MIN, INT32_MAX)));
    LevelUP(powerUpType);
}

float LevelUpManager::FireTypeValue(FireType fireType, const std::vector<FireType>& types,
                                    const std::vector<float>& defaults, const std::vector<float>& steps,
                                    int level, bool levelOne, const char* errorHead) {
    const auto it = std::find(types.begin(), types.end(), fireType);
    const auto i = static_cast<size_t>(it - types.begin());
    // The list end is tested as well as the index, because the value lists may be longer than the
    // type list and an unknown type would then read an unrelated entry. If a type is listed twice,
    // its first entry counts.
    if (it == types.end() || i >= defaults.size() || i >= steps.size()) {
        log::Error("{}{}{}", errorHead, EnumText(fireType), NOT_SET_TAIL);
        return 0.0f;
    }
    // With levelOne set, the level argument is ignored. Otherwise default 2.0, step 0.5 and level
    // 4 give 2.0 + 0.5 × 3 = 3.5.
    return levelOne ? defaults[i] : FloatLevelValue(defaults[i], steps[i], level);
}

float LevelUpManager::GetPowerStatus(FireType fireType) const {
    return FireTypeValue(fireType, fireTypes1, powerDefault, powerOneLevelValue, powerLevel, false,
                         POWER_ERROR_HEAD);
}

float LevelUpManager::GetBlastStatus(FireType fireType) const {
    return FireTypeValue(fireType, fireTypes2, blastDefault, blastOneLevelValue, blastLevel, false,
                         BLAST_ERROR_HEAD);
}

// The step is not used in the result, but its entry must still exist: a type without one is logged
// and yields 0 here too.
float LevelUpManager::GetPowerDefault(FireType fireType) const {
    return FireTypeValue(fireType, fireTypes1, powerDefault, powerOneLevelValue, 1, true, POWER_ERROR_HEAD);
}

float LevelUpManager::GetBlastDefault(FireType fireType) const {
    return FireTypeValue(fireType, fireTypes2, blastDefault, blastOneLevelValue, 1, true, BLAST_ERROR_HEAD);
}

// The float nearest 1.1 is slightly larger than 1.1, so in double precision the product with 150
// lands just above 165 and would round up to 166.
float LevelUpManager::status_getCoin() const {
    // Single precision on purpose: 1.1f × 150 must stay 165 when the caller rounds up.
    return FloatLevelValue(GET_COIN_DFAULT, getCoinOneLevelValue, getCoinLevel);
}

// Driven by the same level as status_getCoin, so one GET_COIN purchase moves both factors. The
// base is fixed at 1, which makes level 1 neutral.
float LevelUpManager::status_rewardCoinRatio() const {
    return FloatLevelValue(1.0f, rewardCoinOneLevelValue, getCoinLevel);
}

// Cannon::InitMainGame adds this to the starting shells for STANDARD. Level 1 yields the default
// itself, so the bonus is not zero there unless the default is.
int LevelUpManager::status_additionalShellsNum() const {
    return IntLevelValue(ADDITIONAL_SHELLS_NUM_DFAULT, additionalShellsOneLevelValue, additionalShellsLevel);
}

int LevelUpManager::status_rapidFireNum() const {
    return IntLevelValue(rapidFireNumDefault, rapidFireNumOneLevelValue, rapidFireNumLevel);
}

int LevelUpManager::status_shotGumShellsNum() const {
    return IntLevelValue(shotGunShellsNumDefault, shotGunShellsNumOneLevelValue, shotGunShellsNumLevel);
}

int LevelUpManager::status_piercePower() const {
    return IntLevelValue(piercePowerDefault, piercePowerOneLevelValue, piercePowerLevel);
}

int LevelUpManager::GetUniqueStatus(PowerUpType type) const {
    switch (type) {
        case PowerUpType::ADDITIONAL_SHELLS_NUM: return status_additionalShellsNum();
        case PowerUpType::RAPID_FIRE_NUM: return status_rapidFireNum();
        case PowerUpType::SHOTGUN_SHELLS_NUM: return status_shotGumShellsNum();
        case PowerUpType::PIERECE_POWER: return status_piercePower();
        // Power and radius need a fire type and the coin factors are floats, so those kinds have
        // no single integer value and fall in here.
        default: return 0;
    }
}

// Its result can go straight into GetUniqueStatus: RADIAL_FIRE gives SHOTGUN_SHELLS_NUM and then
// that kind's count, while an unknown type gives NONE_OR_NUM and then 0.
LevelUpManager::PowerUpType LevelUpManager::GetFireTypeUniquePowerUp(FireType fireType) {
    switch (fireType) {
        case FireType::STANDARD: return PowerUpType::ADDITIONAL_SHELLS_NUM;
        case FireType::RAPID_FIRE: return PowerUpType::RAPID_FIRE_NUM;
        case FireType::RADIAL_FIRE: return PowerUpType::SHOTGUN_SHELLS_NUM;
        case FireType::PIERECE: return PowerUpType::PIERECE_POWER;
        case FireType::NONE_OR_NUM: break;
    }
    return PowerUpType::NONE_OR_NUM;
}

}  // namespace tt
