#pragma once
// The catalogue of fire types: display name, icon, launch speed ratio and the clear count from
// which the player owns each.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/data/Fields.h"
#include "platform/render/Texture.h"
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
    /// Icon of entry i. A catalogue with no icons at all is quiet at load; GetIcon reports.
    std::vector<Asset<Texture>> spriteList;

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
        v("spriteList", spriteList);
    }

    /// Builds the index and fastestSpeed; reports parallel lists of unequal length once.
    void Awake() override;

    int typeNum() const { return static_cast<int>(fireTypeList.size()); }

    /// Every type owned at clear count `nowStage`, in catalogue order.
    std::vector<FireType> GetHaveFireTypeList(int nowStage) const;
    /// The icon of `type`, or none (logged) when the catalogue lacks it.
    std::shared_ptr<Texture> GetIcon(FireType type) const;
    std::string GetFireTypeName(FireType type) const;
    float GetSpeedRatio(FireType type) const;
    /// The type at catalogue index `stageNumber`, or NONE_OR_NUM outside the catalogue.
    FireType GetFireTypeFromClearStage(int stageNumber) const;
    /// The icon of the type at catalogue index `stageNumber`, or none outside the catalogue.
    std::shared_ptr<Texture> GetIconFromClearStage(int stageNumber) const;

private:
    /// Catalogue index of `type`, or -1 (logged) when the catalogue lacks it.
    int IndexOf(FireType type, size_t listSize, const char* list) const;
};

}  // namespace tt
