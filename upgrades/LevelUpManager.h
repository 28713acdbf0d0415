#pragma once
// The seven upgrade levels the player buys with coins, and the values they yield: explosion
// power and radius per fire type, the coin-gain and time-reward factors, and the counts of the
// fire types' own kinds. Float values are one multiplication and one addition, each rounded
// to single precision (the game library builds with -ffp-contract=off so no fused
// multiply-add changes them).
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "weapons/FireType.h"

namespace tt {

class Store;

class LevelUpManager : public Component {
    TT_COMPONENT(LevelUpManager)
public:
    enum class PowerUpType : int32_t {
        EXPLOSITON_POWER = 0,
        EXPLOSION_RADIUS = 1,
        GET_COIN = 2,
        ADDITIONAL_SHELLS_NUM = 3,
        RAPID_FIRE_NUM = 4,
        SHOTGUN_SHELLS_NUM = 5,
        PIERECE_POWER = 6,
        NONE_OR_NUM = 7,  ///< the number of kinds; also "no kind"
    };

    static constexpr const char* SAVE_DATA_EXPLOSION_POWER_LEVEL = "ExplosionPowerLevel";
    static constexpr const char* SAVE_DATA_EXPLOSION_RADIUS_LEVEL = "ExplosionRadiusLevel";
    static constexpr const char* SAVE_DATA_GET_COIN_LEVEL = "GetCoinLevel";
    static constexpr const char* SAVE_DATA_ADDITIONAL_SHELLS_NUM_LEVEL = "AdditionalShellsNum";
    static constexpr const char* SAVE_DATA_RAPID_FIRE_NUM_LEVEL = "RapidFireNum";
    static constexpr const char* SAVE_DATA_SHOTGUN_SHELLS_NUM_LEVEL = "ShotgunShellsNum";
    static constexpr const char* SAVE_DATA_PIERECE_POWER_LEVEL = "PierecePower";

    int32_t powerLevel = 1;
    int32_t blastLevel = 1;
    int32_t getCoinLevel = 1;
    int32_t additionalShellsLevel = 1;
    int32_t rapidFireNumLevel = 1;
    int32_t shotGunShellsNumLevel = 1;
    int32_t piercePowerLevel = 1;

    std::vector<FireType> fireTypes1;
    std::vector<float> powerDefault;
    std::vector<float> powerOneLevelValue;
    int32_t powerCost = 100;
    int32_t powerMaxLevel = 99;

    std::vector<FireType> fireTypes2;
    std::vector<float> blastDefault;
    std::vector<float> blastOneLevelValue;
    int32_t blastCost = 100;
    int32_t blastMaxLevel = 99;

    float GET_COIN_DFAULT = 1.0f;
    float getCoinOneLevelValue = 0.0f;
    float rewardCoinOneLevelValue = 0.0f;
    int32_t coinGetCost = 100;
    int32_t coinGetMaxLevel = 99;

    int32_t ADDITIONAL_SHELLS_NUM_DFAULT = 1;
    int32_t additionalShellsOneLevelValue = 0;
    int32_t additonalShellsCost = 100;
    int32_t additonalShellsMaxLevel = 9;

    int32_t rapidFireNumDefault = 1;
    int32_t rapidFireNumOneLevelValue = 0;
    int32_t rapidFireNumCost = 1000;
    int32_t rapidFireNumMaxLevel = 9;

    int32_t shotGunShellsNumDefault = 1;
    int32_t shotGunShellsNumOneLevelValue = 0;
    int32_t shotGunShellsNumCost = 10000;
    int32_t shotGunShellsNumMaxLevel = 9;

    int32_t piercePowerDefault = 1;
    int32_t piercePowerOneLevelValue = 0;
    int32_t piercePowerCost = 10000;
    int32_t piercePowerMaxLevel = 9;

    /// Runs after each ADDITIONAL_SHELLS_NUM level-up; set by the game controller.
    std::function<void()> additionalShellsLevelUpAction;

    template <class V>
    void Fields(V& v) {
        v("fireTypes1", fireTypes1);
        v("powerDefault", powerDefault);
        v("powerOneLevelValue", powerOneLevelValue);
        v("powerCost", powerCost);
        v("powerMaxLevel", powerMaxLevel);
        v("fireTypes2", fireTypes2);
        v("blastDefault", blastDefault);
        v("blastOneLevelValue", blastOneLevelValue);
        v("blastCost", blastCost);
        v("blastMaxLevel", blastMaxLevel);
        v("GET_COIN_DFAULT", GET_COIN_DFAULT);
        v("getCoinOneLevelValue", getCoinOneLevelValue);
        v("rewardCoinOneLevelValue", rewardCoinOneLevelValue);
        v("coinGetCost", coinGetCost);
        v("coinGetMaxLevel", coinGetMaxLevel);
        v("ADDITIONAL_SHELLS_NUM_DFAULT", ADDITIONAL_SHELLS_NUM_DFAULT);
        v("additionalShellsOneLevelValue", additionalShellsOneLevelValue);
        v("additonalShellsCost", additonalShellsCost);
        v("additonalShellsMaxLevel", additonalShellsMaxLevel);
        v("rapidFireNumDefault", rapidFireNumDefault);
        v("rapidFireNumOneLevelValue", rapidFireNumOneLevelValue);
        v("rapidFireNumCost", rapidFireNumCost);
        v("rapidFireNumMaxLevel", rapidFireNumMaxLevel);
        v("shotGunShellsNumDefault", shotGunShellsNumDefault);
        v("shotGunShellsNumOneLevelValue", shotGunShellsNumOneLevelValue);
        v("shotGunShellsNumCost", shotGunShellsNumCost);
        v("shotGunShellsNumMaxLevel", shotGunShellsNumMaxLevel);
        v("piercePowerDefault", piercePowerDefault);
        v("piercePowerOneLevelValue", piercePowerOneLevelValue);
        v("piercePowerCost", piercePowerCost);
        v("piercePowerMaxLevel", piercePowerMaxLevel);
    }

    /// Reports value lists whose lengths differ from their fire-type list.
    void Awake() override;

    /// Reads the seven levels (default 1). A stored level outside 1..maximum is logged and
    /// clamped, and a missing key is written with its default (not flushed).
    void Initialize();
    /// Writes the seven levels and flushes.
    void Save();
    /// Writes the seven levels without flushing, for a caller that flushes once for all.
    void WriteLevels();

    /// The kind's level; 0 for NONE_OR_NUM and any other value.
    int GetLevel(PowerUpType type) const;
    /// Cost factor; 0 for any other value.
    int GetCost(PowerUpType type) const;
    /// Maximum level; 0 for any other value.
    int GetMaxLevel(PowerUpType type) const;
    bool IsMaxLevel(PowerUpType type) const;
    /// level = min(level, maximum); no lower bound; other kinds are ignored.
    void SetLevel(PowerUpType type, int level);
    void LevelReset(PowerUpType type) { SetLevel(type, 1); }

    /// The next level's price: level × cost factor, in 64 bits; 0 for any other value.
    int64_t GetPrice(PowerUpType type) const;
    /// Level + 1 without a maximum check; the shells slot for ADDITIONAL_SHELLS_NUM; the
    /// "LevelUP" event. Nothing for NONE_OR_NUM and any other value.
    void LevelUP(PowerUpType type);
    /// Buys one level when the controller's balance covers the price; nothing at or above the
    /// maximum, so a stale HUD cannot sell level max + 1.
    void LevelCheckAndUp(PowerUpType powerUpType);

    /// Explosion power of `fireType` at powerLevel; 0 (logged) when the lists lack it.
    float GetPowerStatus(FireType fireType) const;
    /// Explosion radius of `fireType` at blastLevel; 0 (logged) when the lists lack it.
    float GetBlastStatus(FireType fireType) const;
    float GetPowerDefault(FireType fireType) const;
    float GetBlastDefault(FireType fireType) const;

    /// Coin-gain factor, in single precision.
    float status_getCoin() const;
    /// Time-reward factor: 1 + step × (coin level − 1).
    float status_rewardCoinRatio() const;
    /// Shells added to a standard stage start.
    int status_additionalShellsNum() const;
    int status_rapidFireNum() const;
    int status_shotGumShellsNum() const;
    int status_piercePower() const;
    /// The value of one of the four fire types' own kinds; 0 for any other kind.
    int GetUniqueStatus(PowerUpType type) const;
    /// The kind each fire type has of its own; NONE_OR_NUM for any other value.
    static PowerUpType GetFireTypeUniquePowerUp(FireType fireType);

    const std::vector<float>& POWER_DFAULT() const { return powerDefault; }
    const std::vector<float>& POWER_ONE_LEVEL_VALUE() const { return powerOneLevelValue; }
    const std::vector<float>& BLAST_DFAULT() const { return blastDefault; }
    const std::vector<float>& BLAST_ONE_LEVEL_VALUE() const { return blastOneLevelValue; }
    float GET_COIM_ONE_LEVEL_VALUE() const { return getCoinOneLevelValue; }
    float REWARD_COIM_ONE_LEVEL_VALUE() const { return rewardCoinOneLevelValue; }
    int ADDITIONAL_SHELLS_ONE_LEVEL_VALUE() const { return additionalShellsOneLevelValue; }
    int RAPID_FIRE_NUM_DFAULT() const { return rapidFireNumDefault; }
    int RAPID_FIRE_NUM_ONE_LEVEL_VALUE() const { return rapidFireNumOneLevelValue; }
    int SHOTGUN_SHELLS_NUM_DFAULT() const { return shotGunShellsNumDefault; }
    int SHOTGUN_SHELLS_NUM_ONE_LEVEL_VALUE() const { return shotGunShellsNumOneLevelValue; }
    int PIERECE_POWER_DFAULT() const { return piercePowerDefault; }
    int PIERECE_POWER_ONE_LEVEL_VALUE() const { return piercePowerOneLevelValue; }

    /// Store key of each kind, in PowerUpType order.
    static const char* SaveKey(PowerUpType type);
    /// Analytics parameter naming each kind's new level in the "LevelUP" event; null for any
    /// other value.
    static const char* EventParameter(PowerUpType type);

private:
    /// Entry i of `defaults` + entry i of `steps` × (level − 1) for the first i with
    /// `types`[i] == fireType, or 0 with `errorHead` + name + the not-set tail logged.
    static float FireTypeValue(FireType fireType, const std::vector<FireType>& types,
                               const std::vector<float>& defaults, const std::vector<float>& steps,
                               int level, bool levelOne, const char* errorHead);
    int32_t* LevelField(PowerUpType type);
    const int32_t* LevelField(PowerUpType type) const;
};

template <>
struct EnumNames<LevelUpManager::PowerUpType> {
    static constexpr const char* names[] = {"EXPLOSITON_POWER", "EXPLOSION_RADIUS",   "GET_COIN",
                                            "ADDITIONAL_SHELLS_NUM", "RAPID_FIRE_NUM",
                                            "SHOTGUN_SHELLS_NUM", "PIERECE_POWER", "NONE_OR_NUM"};
};

}  // namespace tt
