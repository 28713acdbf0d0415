/*
 * Turns a stage template's placeholders into buildings and gives its root a City. Both methods
 * first gather the placeholders and only then build, because building changes the tree being
 * walked. CreateCity serves play and keeps this component disabled; CreateCityOnTool serves
 * authoring and removes it.
 */
#include "game/StageData.h"

#include "city/City.h"
#include "city/InstantBuilding.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/data/ComponentRegistry.h"

namespace tt {

TT_REGISTER_COMPONENT(StageData);

City* StageData::CreateCity(bool isNightVersion) {
    GameObject& root = *gameObject();
    // Collected before "Buildings" exists, so the new buildings are not walked again.
    std::vector<Ref<InstantBuilding>> placeholders;
    for (InstantBuilding* b : root.GetComponentsInChildren<InstantBuilding>(false)) placeholders.push_back(b);
    GameObject* buildings = scene()->CreateObject("Buildings", &root);
    // The list holds Refs, so a placeholder destroyed while an earlier one was building is
    // skipped.
    for (const Ref<InstantBuilding>& b : placeholders)
        if (b) b->CreateBuilding(*buildings, isNightVersion);
    SetEnabled(false);
    City* city = root.GetComponent<City>();
    // A City already on the template is kept, with its settings.
    if (!city) city = root.AddComponent<City>();
    city->buildingsParent = buildings;
    return city;
}

City* StageData::CreateCityOnTool() {
    if (!scene()) {
        log::Error("StageData \"{}\": CreateCityOnTool needs the stage in a scene", gameObject()->name);
        return nullptr;
    }
    GameObject& root = *gameObject();
    // Inactive placeholders build too: the tool shows the whole layout.
    std::vector<Ref<InstantBuilding>> placeholders;
    for (InstantBuilding* b : root.GetComponentsInChildren<InstantBuilding>(true)) placeholders.push_back(b);
    // A placeholder without a parent is skipped, as there is no object to build under.
    for (const Ref<InstantBuilding>& b : placeholders)
        if (b && b->gameObject()->parent()) b->CreateBuilding(*b->gameObject()->parent(), false);
    City* city = root.AddComponent<City>();
    root.name = "City";
    // Destroys `this` immediately, so it has to come last: after it only the local city may be
    // used.
    root.DestroyComponentImmediate(this);
    return city;
}

}  // namespace tt
