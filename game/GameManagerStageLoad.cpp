// Stage loading: replacing the city behind the loading panel, and the stage data checks.
#include <algorithm>
#include <optional>
#include <tuple>

#include "game/EnumText.h"
#include "game/GameManager.h"
#include "game/SaveStore.h"
#include "platform/core/Log.h"

namespace tt {

namespace {
// Packs a stage choice into one integer as type × 1000 + index, so type 2 with index 7 is stored
// as 2007. An index of 1000 or more would run into the next type's range.
constexpr int STAGE_PACK = 1000;
}

// A position outside the sequence, negative or past its end, counts as a ratio stage, so callers
// never index stageTypes themselves.
City::StageType GameManager::CurrentStageType() const {
    const auto p = static_cast<size_t>(progressCondtion);
    if (progressCondtion < 0 || p >= stageTypes.size()) return City::StageType::BREAKEGE_RATIO_STAGE;
    return stageTypes[p];
}

// With a city standing, LoadStage runs one frame later; without one it runs inside this call.
// Callers must therefore not expect the new city on return, and should continue in `end`.
void GameManager::ResetAndLoadStageData(std::function<void()> end, int lastStageId) {
    if (loadingPanel) loadingPanel->SetActive(true);
    if (city) {
        // The old city must be gone before the new one is built. A Ref turns false only at
        // the frame's end, so the field is cleared now.
        Component::scene()->Destroy(city->gameObject());
        city.reset();
        WaitFunctionFrames([this, end = std::move(end), lastStageId] { LoadStage(end, lastStageId); }, 1);
        return;
    }
    LoadStage(std::move(end), lastStageId);
}

// Builds the city for the current position, records the choice, then calls `end` one frame later.
// If no stage can be built, `end` is never called.
void GameManager::LoadStage(std::function<void()> end, int lastStageId) {
    const City::StageType type = CurrentStageType();
    // Only the stored index is used; the type always follows the current position.
    std::optional<StageDataLoader::StageChoice> choice;
    // A negative id means that no stage is stored, and choice then stays empty.
    if (lastStageId >= 0) choice = UnzipLastStageData(lastStageId);

    // These defaults also stand when there is no loader, which then takes the same failure path as
    // a failed load.
    StageData* data = nullptr;
    City::StageType loadedType = City::StageType::BREAKEGE_RATIO_STAGE;
    if (stageDataLoader) std::tie(data, loadedType) = stageDataLoader->LoadStageData(type, choice);
    if (!data) {
        log::Error("no stage could be built for position {} ({})", progressCondtion, EnumText(type));
        if (loadingPanel) loadingPanel->SetActive(false);
        // A main game cannot go on without a city: back to the title, after this entry.
        if (scene == Scene::MAIN_GAME)
            WaitFunctionFrames(
                [this] {
                    // Tested again because a frame has passed: the scene may have been left or a
                    // city loaded in the meantime.
                    if (scene != Scene::MAIN_GAME || city) return;
                    scene = Scene::TITLE;
                    InitializeScene(false, Scene::MAIN_GAME);
                },
                1);
        return;
    }

    // Recorded only once a copy exists, so a restart never retries a stage that cannot be built.
    const StageDataLoader::StageChoice loaded = stageDataLoader->lastStageData;
    Store& store = SaveStore::Get();
    // Type 1 with index 4 gives 4 + 1 × 1000 = 1004.
    store.SetInt(SAVE_DATA_LAST_PLAY_STAGE, loaded.second + static_cast<int>(loaded.first) * STAGE_PACK);
    store.Flush();

    city = data->CreateCity(skyBoxManager && skyBoxManager->IsNight(progressCondtion));
    // The clear rule follows the type the loader returned, not the type that was asked for.
    city->clearType = loadedType;
    city->gameObject()->SetParent(gameObject());

    // `end` runs before the panel is hidden, so whatever it changes is still covered.
    WaitFunctionFrames(
        [this, end = std::move(end)] {
            if (end) end();
            if (loadingPanel) loadingPanel->SetActive(false);
        },
        1);
}

// Only logs: no list is corrected and loading is not stopped. Lists longer than the sequence pass;
// shorter ones are reported.
void GameManager::CheckStageData() const {
    const size_t count = stageTypes.size();
    if (clearQuota.size() < count)
        log::Error("GameManager: clearQuota has {} entries for {} stages", clearQuota.size(), count);
    if (clearRewardCoin.size() < count)
        log::Error("GameManager: clearRewardCoin has {} entries for {} stages", clearRewardCoin.size(), count);
    if (skyBoxManager) {
        if (skyBoxManager->brightness.size() < count || skyBoxManager->reflectedPower.size() < count ||
            skyBoxManager->isNightSkyBox.size() < count)
            log::Error("SkyBoxManager: its lists need an entry for each of the {} stages", count);
    }
    // Bounded by both sizes, since clearQuota may be the shorter list. Other stage types are
    // skipped because their clear test counts targets, not a ratio.
    for (size_t i = 0; i < count && i < clearQuota.size(); ++i) {
        if (stageTypes[i] == City::StageType::BREAKEGE_RATIO_STAGE && (clearQuota[i] < 0 || clearQuota[i] > 100))
            log::Error("GameManager: clearQuota[{}] = {} is not a percentage", i, clearQuota[i]);
    }
    if (stageDataLoader) {
        bool emptyEntry = false;
        for (City::StageType type : {City::StageType::BREAKEGE_RATIO_STAGE, City::StageType::SNIPE_TARGET_STAGE,
                                     City::StageType::BOSS_STAGE}) {
            const auto& list = stageDataLoader->GetStageDatas(type);
            // A type without templates is an error only when the sequence contains it.
            if (list.empty() && std::find(stageTypes.begin(), stageTypes.end(), type) != stageTypes.end())
                log::Error("StageDataLoader: no template for {}, which the stage sequence uses", EnumText(type));
            emptyEntry = emptyEntry || std::any_of(list.begin(), list.end(), [](const Ref<StageData>& e) { return !e; });
        }
        if (emptyEntry) log::Error("StageDataLoader: a template entry is empty");
    }
    // Written as a negated comparison so that NaN is reported too.
    if (!(stageRiseUpDuration > 0.0f))
        log::Error("GameManager: stageRiseUpDuration = {} must be above 0", stageRiseUpDuration);
    // The count and the last entry are both needed: boss, snipe has one boss but in the wrong
    // place, and boss, boss ends correctly but has two.
    const auto bosses = std::count(stageTypes.begin(), stageTypes.end(), City::StageType::BOSS_STAGE);
    if (bosses != 1 || stageTypes.empty() || stageTypes.back() != City::StageType::BOSS_STAGE)
        log::Error("GameManager: the stage sequence needs one boss stage, at its end");
}

}  // namespace tt
