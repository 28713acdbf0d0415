#include "city/SkyBoxManager.h"

#include "platform/data/ComponentRegistry.h"

namespace tt {

TT_REGISTER_COMPONENT(SkyBoxManager);

// The sky materials, cube maps and textures join when the renderer has them; the position on
// show is kept so the flow's choice is visible already.
void SkyBoxManager::SetSkyBoxMaterial(int materialNumber) { skyBoxNumber_ = materialNumber; }

void SkyBoxManager::SetSkyLineMatTexture(int /*textureNumber*/) {}

void SkyBoxManager::SetBGBuildingMatTexture(int /*textureNumber*/) {}

bool SkyBoxManager::IsNight(int position) const {
    return position >= 0 && static_cast<size_t>(position) < isNightSkyBox.size() &&
           isNightSkyBox[static_cast<size_t>(position)] != 0;
}

}  // namespace tt
