#pragma once
// The catalogue of fire types: display name, launch speed ratio and the clear count from which
// the player owns each. Icons join when the 2D layer has sprites.
#include <map>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "weapons/FireType.h"

namespace tt {

class FireTypeManager : public Component {
    TT_COMPONENT(FireTypeManager)
public:
    // Parallel lists: entry i of each belongs to catalogue entry i.
    std::vector<FireType> fireTypeList;
    std::vector<std::string> nameList;
    std::vector<int32_t> getedClearNumList;
    std::vector<float> speedRatioList;

    /// The largest speed ratio, computed at creation.
    float fastestSpeed = 0.0f;
    /// Catalogue index of each type, built at creation.
    std::map<FireType, int> fireTypeIDList;

    template <class V>
    void Fields(V& v) {
        v("fireTypeList", fireTypeList);
        v("nameList", nameList);
        v("getedClearNumList", getedClearNumList);
        v("speedRatioList", speedRatioList);
    }

    void Awake() override;

    int typeNum() const { return static_cast<int>(fireTypeList.size()); }

    /// Every type owned at clear count `nowStage`, in catalogue order.
    std::vector<FireType> GetHaveFireTypeList(int nowStage) const;
    std::string GetFireTypeName(FireType type) const;
    float GetSpeedRatio(FireType type) const;
    /// The type at catalogue index `stageNumber`, or NONE_OR_NUM outside the catalogue.
    FireType GetFireTypeFromClearStage(int stageNumber) const;

private:
    /// Catalogue index of `type`, or -1 (logged) when the catalogue lacks it.
    int IndexOf(FireType type, size_t listSize, const char* list) const;
};

}  // namespace tt
