#include "city/InstantBuilding.h"

#include "platform/data/ComponentRegistry.h"

namespace tt {

TT_REGISTER_COMPONENT(InstantBuilding);

void InstantBuilding::CreateBuilding(GameObject& /*parent*/, bool /*isNightVersion*/) {}

}  // namespace tt
