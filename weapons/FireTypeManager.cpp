/*
 * Answers lookups about fire types from parallel lists filled as component data. Awake turns the
 * type list into a map from type to list position, and the getters that take a type go through
 * IndexOf, which reads that map. Until Awake has run, those getters log an error and return their
 * empty value. A change to fireTypeList afterwards leaves the map stale.
 */
#include "weapons/FireTypeManager.h"

#include <algorithm>

#include "game/EnumText.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/data/ComponentRegistry.h"

namespace tt {

TT_REGISTER_COMPONENT(FireTypeManager);

void FireTypeManager::Awake() {
    fireTypeIDList.clear();
    // A type listed twice keeps its last position, since later writes replace earlier ones.
    for (int i = 0; i < typeNum(); ++i) fireTypeIDList[fireTypeList[static_cast<size_t>(i)]] = i;
    fastestSpeed = 0.0f;
    // Starts from 0, so negative ratios never lower the result.
    for (float r : speedRatioList) fastestSpeed = std::max(fastestSpeed, r);
    const size_t n = fireTypeList.size();
    const bool spritesOff = !spriteList.empty() && spriteList.size() != n;
    if (nameList.size() != n || getedClearNumList.size() != n || speedRatioList.size() != n || spritesOff)
        log::Error("FireTypeManager \"{}\": parallel lists differ in length (fireTypeList {}, nameList {}, "
                   "getedClearNumList {}, speedRatioList {}, spriteList {}); entries past the shortest are left out",
                   gameObject()->name, n, nameList.size(), getedClearNumList.size(), speedRatioList.size(),
                   spriteList.size());
}

std::vector<FireType> FireTypeManager::GetHaveFireTypeList(int nowStage) const {
    std::vector<FireType> owned;
    for (size_t i = 0; i < fireTypeList.size() && i < getedClearNumList.size(); ++i)
        if (nowStage >= getedClearNumList[i]) owned.push_back(fireTypeList[i]);
    return owned;
}

int FireTypeManager::IndexOf(FireType type, size_t listSize, const char* list) const {
    auto it = fireTypeIDList.find(type);
    // The size checked is that of the caller's own list, so a type past the end of a short
    // spriteList can still have a name and a speed.
    if (it == fireTypeIDList.end() || static_cast<size_t>(it->second) >= listSize) {
        log::Error("FireTypeManager: {} has no entry for {}", list, EnumText(type));
        return -1;
    }
    return it->second;
}

std::shared_ptr<Texture> FireTypeManager::GetIcon(FireType type) const {
    int i = IndexOf(type, spriteList.size(), "spriteList");
    return i < 0 ? nullptr : spriteList[static_cast<size_t>(i)].ptr;
}

std::string FireTypeManager::GetFireTypeName(FireType type) const {
    int i = IndexOf(type, nameList.size(), "nameList");
    return i < 0 ? std::string() : nameList[static_cast<size_t>(i)];
}

float FireTypeManager::GetSpeedRatio(FireType type) const {
    int i = IndexOf(type, speedRatioList.size(), "speedRatioList");
    return i < 0 ? 0.0f : speedRatioList[static_cast<size_t>(i)];
}

FireType FireTypeManager::GetFireTypeFromClearStage(int stageNumber) const {
    if (stageNumber < 0 || stageNumber >= typeNum()) return FireType::NONE_OR_NUM;
    return fireTypeList[static_cast<size_t>(stageNumber)];
}

std::shared_ptr<Texture> FireTypeManager::GetIconFromClearStage(int stageNumber) const {
    // Out of range returns quietly, whereas a listed type without an icon is logged by IndexOf.
    if (stageNumber < 0 || stageNumber >= typeNum()) return nullptr;
    return GetIcon(fireTypeList[static_cast<size_t>(stageNumber)]);
}

}  // namespace tt
