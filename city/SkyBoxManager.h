#pragma once
// Switches the sky, the ambient light and reflections and the background textures by progress
// position, and says which positions are night stages. Every list is indexed by the progress
// position; an empty list is a part this game's data leaves out.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Cubemap.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"

namespace tt {

class SkyBoxManager : public Component {
    TT_COMPONENT(SkyBoxManager)
public:
    std::vector<Asset<Material>> skyBoxMaterials;
    std::vector<Asset<Cubemap>> cubemaps;
    std::vector<float> brightness;
    std::vector<float> reflectedPower;
    /// True: the position is a night stage (its buildings use their night variants).
    BoolList isNightSkyBox;
    std::vector<Asset<Texture>> bgObjTextures;
    std::vector<Asset<Texture>> skyLineTextures;
    /// Shared by the background buildings.
    Asset<Material> bgBuildingMaterial;
    Asset<Material> skyLineMaterial;

    template <class V>
    void Fields(V& v) {
        v("skyBoxMaterials", skyBoxMaterials);
        v("cubemaps", cubemaps);
        v("brightness", brightness);
        v("reflectedPower", reflectedPower);
        v("isNightSkyBox", isNightSkyBox);
        v("bgObjTextures", bgObjTextures);
        v("skyLineTextures", skyLineTextures);
        v("bgBuildingMaterial", bgBuildingMaterial);
        v("skyLineMaterial", skyLineMaterial);
    }

    /// The sky, reflections and light of position `materialNumber`.
    void SetSkyBoxMaterial(int materialNumber);
    void SetSkyLineMatTexture(int textureNumber);
    void SetBGBuildingMatTexture(int textureNumber);

    const BoolList& useNightVersionList() const { return isNightSkyBox; }
    /// Whether `position` is a night stage; false outside the list.
    bool IsNight(int position) const;
    /// The position whose sky is on show; -1 before the first switch.
    int skyBoxNumber() const { return skyBoxNumber_; }

private:
    int skyBoxNumber_ = -1;
};

}  // namespace tt
