#pragma once
// The stage templates, one list per stage type, and the choice of the next stage.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "city/City.h"
#include "game/StageData.h"
#include "platform/core/Component.h"

namespace tt {

class StageDataLoader : public Component {
    TT_COMPONENT(StageDataLoader)
public:
    using StageChoice = std::pair<City::StageType, int>;

    std::vector<Ref<StageData>> breakegeRatioStageDatas;
    std::vector<Ref<StageData>> snipeTargetStageDatas;
    std::vector<Ref<StageData>> bossStageDatas;
    /// Object name of the template loaded last, shared by every type.
    std::string lastStageName;
    /// Type and index of the stage loaded last.
    StageChoice lastStageData{City::StageType::BREAKEGE_RATIO_STAGE, -1};

    template <class V>
    void Fields(V& v) {
        v("breakegeRatioStageDatas", breakegeRatioStageDatas);
        v("snipeTargetStageDatas", snipeTargetStageDatas);
        v("bossStageDatas", bossStageDatas);
    }

    /// A live copy of a template of `type`: the index of `stageData` when given and in range,
    /// else a random one that is not the template loaded last (when another exists). The copy
    /// is null (logged) when the list offers none.
    std::pair<StageData*, City::StageType> LoadStageData(City::StageType type,
                                                         std::optional<StageChoice> stageData);
    /// Object name of template `stageNumber` of the type's list; empty when there is none.
    std::string GetStageFileName(City::StageType type, int stageNumber) const;
    /// The template list of `type`; empty (logged) for a value outside the three.
    const std::vector<Ref<StageData>>& GetStageDatas(City::StageType type) const;

private:
    int ChooseRandomIndex(const std::vector<Ref<StageData>>& list) const;
};

}  // namespace tt
