/*
 * Swaps a stage placeholder for a real building: the object's name and the night flags give a
 * template path, a copy of that template goes under the given parent, and only then is the
 * placeholder switched off.
 */
#include "city/InstantBuilding.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/data/Resources.h"

namespace tt {

TT_REGISTER_COMPONENT(InstantBuilding);

std::string InstantBuilding::TemplatePath(bool isNightVersion) const {
    const std::string& name = gameObject()->name;
    // Both flags are needed for the night path: a placeholder named "Shop" gives
    // "Prefabs/Buildings/NightBuildings/NightShop" then, and "Prefabs/Buildings/Shop" in the other
    // cases.
    if (haveNightVersion && isNightVersion)
        return std::string(BUILDINGS_PATH) + NIGHT_PREFIX + name;
    return std::string(BUILDINGS_PATH) + name;
}

GameObject* InstantBuilding::CreateBuilding(GameObject& parent, bool isNightVersion) {
    const std::string path = TemplatePath(isNightVersion);
    // Checked first so a missing building is reported once, in the game's words.
    const GameObject* original = Resources::Exists(path) ? Resources::Load(path) : nullptr;
    if (!original) {
        log::Error("建物データを読み込めませんでした　読み込もうとしたステージプレハブ：{}", path);
        return nullptr;
    }
    const Transform& t = transform();
    GameObject* building = scene()->Instantiate(*original, t.position(), t.rotation(), &parent);
    // The copy takes the placeholder's name, so a night building is called the same as its day
    // variant.
    building->name = gameObject()->name;
    building->transform.SetLocalScale(t.localScale());
    gameObject()->SetActive(false);
    return building;
}

}  // namespace tt
