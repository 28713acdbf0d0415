#pragma once
// The component at the root of a stage template: turns a live copy into a city.
#include "platform/core/Component.h"

namespace tt {

class City;

class StageData : public Component {
    TT_COMPONENT(StageData)
public:
    /// Builds every active placeholder under a new "Buildings" child (night variants when
    /// asked), disables this component and returns the root's City (added when missing).
    City* CreateCity(bool isNightVersion);
    /// The authoring form, for a tree outside play: each placeholder builds its building
    /// beside itself (day variants), the root becomes "City" with a City component, and this
    /// component is removed at once. Returns the City.
    City* CreateCityOnTool();
};

}  // namespace tt
