#pragma once
// A placeholder in a stage template where a building stands; the stage load expands it.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace tt {

class InstantBuilding : public Component {
    TT_COMPONENT(InstantBuilding)
public:
    bool haveNightVersion = false;

    template <class V>
    void Fields(V& v) {
        v("haveNightVersion", haveNightVersion);
    }

    /// Builds this placeholder's building under `parent` (the night variant when asked and
    /// there is one). Buildings come with their own part; until then nothing is built.
    void CreateBuilding(GameObject& parent, bool isNightVersion);
};

}  // namespace tt
