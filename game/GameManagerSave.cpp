// The stored state: the reads at start-up, the save at every scene entry, the reset, and the
// packed forms of the unused fire types and the last stage.
#include <algorithm>
#include <cstdint>

#include "game/GameManager.h"
#include "game/SaveStore.h"
#include "game/StoredInt.h"
#include "platform/core/Log.h"

namespace tt {

namespace {

constexpr int STAGE_PACK = 1000;

/// Reads int entries checked against a range. An entry of another type reads as the default,
/// a value outside becomes the fallback's answer; either gets one error line naming the key
/// and the value found, and is remembered as corrected.
struct CheckedReader {
    const Store& store;
    bool corrected = false;

    template <class Fallback>
    int Read(const char* key, int def, int lo, int hi, Fallback fallback) {
        corrected = false;
        StoredInt stored = StoredInt::Read(store, key, def);
        if (stored.state == StoredInt::State::OtherType) {
            log::Error("stored \"{}\" holds {}, not a number; using {}", key, stored.found, def);
            corrected = true;
            return def;
        }
        if (stored.value < lo || stored.value > hi) {
            int value = fallback(stored.value);
            log::Error("stored \"{}\" = {} is outside {}..{}; using {}", key, stored.found, lo, hi, value);
            corrected = true;
            return value;
        }
        return stored.value;
    }
};

}  // namespace

void GameManager::ReadSaveData() {
    Store& store = SaveStore::Get();
    CheckedReader reader{store};
    const int lastPosition = std::max(playStageNum() - 1, 0);
    // Progress out of range keeps the nearest position: the least progress lost.
    progressCondtion = reader.Read(SAVE_DATA_PROGRESS_CONDITION, 0, 0, lastPosition,
                                   [&](int v) { return v < 0 ? 0 : lastPosition; });
    clearCount = reader.Read(SAVE_DATA_CLEAR_COUNT, 0, 0, INT32_MAX, [](int) { return 0; });
    haveCoin = reader.Read(SAVE_DATA_HAVE_COIN, 0, 0, maxHaveCoin, [&](int v) { return std::clamp(v, 0, maxHaveCoin); });
    unusedFiretypeList = Int2FireTypeList(reader.Read(SAVE_DATA_UNUSED_FIRE_TYPE, 0, INT32_MIN, INT32_MAX, [](int v) { return v; }));
    // The next three are not part of Save(): a corrected value is written back here, and the
    // title entry's flush carries it.
    const int lastFireType = static_cast<int>(FireType::NONE_OR_NUM) - 1;
    nowFireType = static_cast<FireType>(reader.Read(SAVE_DATA_CHOISED_FIRE_TYPE, 0, 0, lastFireType, [](int) { return 0; }));
    if (reader.corrected) store.SetInt(SAVE_DATA_CHOISED_FIRE_TYPE, static_cast<int>(nowFireType));
    soundPlayFlg = reader.Read(SAVE_DATA_CHOISED_SE_ON, 1, 0, 1, [](int) { return 1; });
    if (reader.corrected) store.SetInt(SAVE_DATA_CHOISED_SE_ON, soundPlayFlg);
    ufoFirstApperFlg = reader.Read(SAVE_DATA_FIRST_UFO, 0, 0, 1, [](int) { return 0; });
    if (reader.corrected) store.SetInt(SAVE_DATA_FIRST_UFO, ufoFirstApperFlg);
    WriteMissingKeys();
}

void GameManager::WriteMissingKeys() {
    Store& store = SaveStore::Get();
    auto intDefault = [&](const char* key, int value) {
        if (!store.HasKey(key)) store.SetInt(key, value);
    };
    intDefault(PRIVACY_POLICY_FLG, 0);
    intDefault(SAVE_DATA_HAVE_COIN, haveCoin);
    intDefault(SAVE_DATA_PROGRESS_CONDITION, progressCondtion);
    intDefault(SAVE_DATA_CLEAR_COUNT, clearCount);
    if (!store.HasKey(SAVE_DATA_LOGIN_TIME)) store.SetString(SAVE_DATA_LOGIN_TIME, "");
    intDefault(SAVE_DATA_CHOISED_FIRE_TYPE, static_cast<int>(nowFireType));
    intDefault(SAVE_DATA_LAST_PLAY_STAGE, -1);
    intDefault(SAVE_DATA_CHOISED_SE_ON, soundPlayFlg);
    intDefault(SAVE_DATA_UNUSED_FIRE_TYPE, FireTypeList2Int(unusedFiretypeList));
    intDefault(SAVE_DATA_FIRST_UFO, ufoFirstApperFlg);
}

void GameManager::Save() {
    Store& store = SaveStore::Get();
    store.SetInt(SAVE_DATA_HAVE_COIN, haveCoin);
    store.SetInt(SAVE_DATA_PROGRESS_CONDITION, progressCondtion);
    store.SetInt(SAVE_DATA_CLEAR_COUNT, clearCount);
    store.SetInt(SAVE_DATA_UNUSED_FIRE_TYPE, FireTypeList2Int(unusedFiretypeList));
    if (levelUpManager) levelUpManager->WriteLevels();
    // One flush for all eleven: a crash never stores a new cycle count with the old levels.
    store.Flush();
}

void GameManager::DeleteSaveData() {
    Store& store = SaveStore::Get();
    store.SetInt(PRIVACY_POLICY_FLG, 0);
    haveCoin = 0;
    store.SetInt(SAVE_DATA_HAVE_COIN, 0);
    progressCondtion = 0;
    store.SetInt(SAVE_DATA_PROGRESS_CONDITION, 0);
    clearCount = 0;
    store.SetInt(SAVE_DATA_CLEAR_COUNT, 0);
    unusedFiretypeList.clear();
    store.SetInt(SAVE_DATA_UNUSED_FIRE_TYPE, 0);
    store.SetString(SAVE_DATA_LOGIN_TIME, "");
    nowFireType = FireType::STANDARD;
    store.SetInt(SAVE_DATA_CHOISED_FIRE_TYPE, 0);
    if (levelUpManager)
        for (int i = 0; i < static_cast<int>(LevelUpManager::PowerUpType::NONE_OR_NUM); ++i)
            levelUpManager->LevelReset(static_cast<LevelUpManager::PowerUpType>(i));
    Save();
    const Scene before = scene;
    scene = Scene::TITLE;
    InitializeScene(false, before);
}

void GameManager::ClearLastPlayStage() {
    Store& store = SaveStore::Get();
    store.SetString(SAVE_DATA_LAST_PLAY_STAGE, "");
    store.Flush();
}

int GameManager::FireTypeList2Int(const std::vector<FireType>& list) {
    int value = 0;
    for (FireType type : list) value = value * 10 + static_cast<int>(type) + 1;
    return value;
}

std::vector<FireType> GameManager::Int2FireTypeList(int intFireType) {
    std::vector<FireType> list;
    if (intFireType <= 0) return list;
    bool odd = false;
    int value = intFireType;
    while (true) {
        const int digit = value % 10;
        const int type = digit - 1;
        const bool known = IsRealFireType(type);
        if (known && std::find(list.begin(), list.end(), static_cast<FireType>(type)) == list.end())
            list.push_back(static_cast<FireType>(type));
        else
            odd = true;
        if (value <= 9) break;
        value /= 10;
    }
    if (odd)
        log::Error("stored \"{}\" = {} holds digits that name no fire type or repeat one; they are dropped",
                   SAVE_DATA_UNUSED_FIRE_TYPE, intFireType);
    return list;
}

std::pair<City::StageType, int> GameManager::UnzipLastStageData(int zipLastStageData) {
    return {static_cast<City::StageType>(zipLastStageData / STAGE_PACK), zipLastStageData % STAGE_PACK};
}

}  // namespace tt
