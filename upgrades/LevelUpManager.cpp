#include "upgrades/LevelUpManager.h"

#include <algorithm>
#include <utility>

#include "game/EnumText.h"
#include "game/SaveStore.h"
#include "game/StoredInt.h"
#include "platform/core/Log.h"
#include "platform/data/ComponentRegistry.h"

namespace tt {

TT_REGISTER_COMPONENT(LevelUpManager);

namespace {
constexpr int KIND_COUNT = static_cast<int>(LevelUpManager::PowerUpType::NONE_OR_NUM);

LevelUpManager::PowerUpType Kind(int i) { return static_cast<LevelUpManager::PowerUpType>(i); }
}  // namespace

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
    return const_cast<int32_t*>(std::as_const(*this).LevelField(type));
}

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
        if (stored.state == StoredInt::State::OtherType) {
            log::Error("stored \"{}\" holds {}, not a level; using 1", key, stored.found);
        } else if (level < 1 || level > maxLevel) {
            level = std::clamp(level, 1, std::max(maxLevel, 1));
            log::Error("stored \"{}\" = {} is outside 1..{}; using {}", key, stored.found, maxLevel, level);
        }
        *LevelField(kind) = level;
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
    return LevelField(type) && GetLevel(type) >= GetMaxLevel(type);
}

void LevelUpManager::SetLevel(PowerUpType type, int level) {
    if (int32_t* field = LevelField(type)) *field = std::min(level, GetMaxLevel(type));
}

float LevelUpManager::status_getCoin() const {
    // One multiplication and one addition in single precision: 1.1f × 150 must stay 165.
    const float steps = static_cast<float>(getCoinLevel - 1);
    const float gain = getCoinOneLevelValue * steps;
    return GET_COIN_DFAULT + gain;
}

int LevelUpManager::status_additionalShellsNum() const {
    return ADDITIONAL_SHELLS_NUM_DFAULT + additionalShellsOneLevelValue * (additionalShellsLevel - 1);
}

}  // namespace tt
