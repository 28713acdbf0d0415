#pragma once
// A placeholder in a stage template where a building stands; its object name names the
// building template. The stage load expands it.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace tt {

class InstantBuilding : public Component {
    TT_COMPONENT(InstantBuilding)
public:
    /// The night variant of the building is used on night stages.
    bool haveNightVersion = false;

    template <class V>
    void Fields(V& v) {
        v("haveNightVersion", haveNightVersion);
    }

    /// Builds this placeholder's building under `parent` in its place and hides the
    /// placeholder; a missing template leaves the placeholder as it is. Returns the building.
    GameObject* CreateBuilding(GameObject& parent, bool isNightVersion);
    /// The template path for this placeholder.
    std::string TemplatePath(bool isNightVersion) const;

    static constexpr const char* BUILDINGS_PATH = "Prefabs/Buildings/";
    static constexpr const char* NIGHT_PREFIX = "NightBuildings/Night";
};

}  // namespace tt
