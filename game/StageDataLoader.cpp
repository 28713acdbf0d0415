/*
 * Picks a stage template for a requested type and places a live copy of it in the scene.
 * LoadStageData takes the type's list, settles on an index, either the caller's or one from
 * ChooseRandomIndex, and swaps an empty entry for one that loaded before instantiating it. The
 * template name remembered from one load steers the next random draw, so successive calls depend
 * on each other. Failures are logged and come back as a null pointer.
 */
#include "game/StageDataLoader.h"

#include <algorithm>
#include <vector>

#include "game/EnumText.h"
#include "game/GameRandom.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/data/ComponentRegistry.h"

namespace tt {

TT_REGISTER_COMPONENT(StageDataLoader);

namespace {

// An empty entry gives an empty name, which equals lastStageName before the first load, so the
// first random draw passes over empty entries when a named one exists.
std::string TemplateName(const Ref<StageData>& entry) { return entry ? entry->gameObject()->name : std::string(); }

void LogMissing(City::StageType type, int index) {
    log::Error("ステージデータを読み込めませんでした：stageType：{}[{}]", EnumText(type), index);
}

}  // namespace

const std::vector<Ref<StageData>>& StageDataLoader::GetStageDatas(City::StageType type) const {
    switch (type) {
        case City::StageType::BREAKEGE_RATIO_STAGE: return breakegeRatioStageDatas;
        case City::StageType::SNIPE_TARGET_STAGE: return snipeTargetStageDatas;
        case City::StageType::BOSS_STAGE: return bossStageDatas;
    }
    // Static, because the function returns a reference that must outlive the call.
    static const std::vector<Ref<StageData>> none;
    log::Error("ステージデータを読み込めませんでした：stageType：{}", EnumText(type));
    return none;
}

std::string StageDataLoader::GetStageFileName(City::StageType type, int stageNumber) const {
    const auto& list = GetStageDatas(type);
    if (stageNumber < 0 || static_cast<size_t>(stageNumber) >= list.size()) return {};
    return TemplateName(list[static_cast<size_t>(stageNumber)]);
}

// The list must not be empty: a count of 0 would make the result -1. LoadStageData returns before
// calling this for an empty list.
int StageDataLoader::ChooseRandomIndex(const std::vector<Ref<StageData>>& list) const {
    const int count = static_cast<int>(list.size());
    // Redrawing helps only when some template has another name; a list that repeats one
    // template would otherwise loop for ever.
    const bool canAvoidLast = count > 1 && std::any_of(list.begin(), list.end(), [&](const Ref<StageData>& e) {
                                  return TemplateName(e) != lastStageName;
                              });
    int index = 0;
    do {
        // The clamp keeps the index inside the list even if the draw equals its upper bound: with
        // three entries, 3 becomes 2.
        index = std::min(GameRandom::Range(0, count), count - 1);
    } while (canAvoidLast && TemplateName(list[static_cast<size_t>(index)]) == lastStageName);
    return index;
}

std::pair<StageData*, City::StageType> StageDataLoader::LoadStageData(City::StageType type,
                                                                      std::optional<StageChoice> stageData) {
    const auto& list = GetStageDatas(type);
    // The type here is fixed whatever was requested, so callers must test the pointer to detect a
    // failure.
    const auto failed = std::make_pair(static_cast<StageData*>(nullptr), City::StageType::BREAKEGE_RATIO_STAGE);
    if (list.empty()) {
        // GetStageDatas has already said so for a type outside the three.
        if (type == City::StageType::BREAKEGE_RATIO_STAGE || type == City::StageType::SNIPE_TARGET_STAGE ||
            type == City::StageType::BOSS_STAGE)
            log::Error("ステージデータを読み込めませんでした：stageType：{}", EnumText(type));
        return failed;
    }
    int index = -1;
    if (stageData) {
        // Only the index of the choice is used; the list comes from the `type` argument.
        index = stageData->second;
        if (index < 0 || static_cast<size_t>(index) >= list.size()) {
            LogMissing(type, index);
            // Back to -1, so a bad index falls through to the random draw below.
            index = -1;
        }
    }
    if (index < 0) index = ChooseRandomIndex(list);

    const Ref<StageData>& entry = list[static_cast<size_t>(index)];
    if (!entry) {
        // A template that did not load leaves its entry empty: say so, then play another
        // stage of the same type rather than none.
        LogMissing(type, index);
        std::vector<int> loadable;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i]) loadable.push_back(static_cast<int>(i));
        if (loadable.empty()) return failed;
        // Draws a position in `loadable`, not a stage index: with entries 0 and 2 loaded, a pick
        // of 1 gives stage 2. This draw does not look at lastStageName, so it can repeat the last
        // stage.
        const int pick = std::min(GameRandom::Range(0, static_cast<int>(loadable.size())),
                                  static_cast<int>(loadable.size()) - 1);
        index = loadable[static_cast<size_t>(pick)];
    }
    const Ref<StageData>& chosen = list[static_cast<size_t>(index)];
    // Recorded after any fallback, so name and index describe the template really used.
    lastStageName = TemplateName(chosen);
    lastStageData = {type, index};

    GameObject* live = scene()->Instantiate(*chosen->gameObject());
    StageData* copy = live ? live->GetComponent<StageData>() : nullptr;
    if (!copy) {
        LogMissing(type, index);
        return failed;
    }
    log::Info("ステージ読み込み：stageType：{}[{}]", EnumText(type), index);
    return {copy, type};
}

}  // namespace tt
