#pragma once
// Switches the sky, the lighting and the background textures by progress position, and says
// which positions are night stages. Every list is indexed by the progress position.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"

namespace tt {

class SkyBoxManager : public Component {
    TT_COMPONENT(SkyBoxManager)
public:
    std::vector<float> brightness;
    std::vector<float> reflectedPower;
    /// Non-zero: the position is a night stage (its buildings use their night variants).
    std::vector<int32_t> isNightSkyBox;

    template <class V>
    void Fields(V& v) {
        v("brightness", brightness);
        v("reflectedPower", reflectedPower);
        v("isNightSkyBox", isNightSkyBox);
    }

    void SetSkyBoxMaterial(int materialNumber);
    void SetSkyLineMatTexture(int textureNumber);
    void SetBGBuildingMatTexture(int textureNumber);

    const std::vector<int32_t>& useNightVersionList() const { return isNightSkyBox; }
    /// Whether `position` is a night stage; false outside the list.
    bool IsNight(int position) const;
    /// The position whose sky is on show; -1 before the first switch.
    int skyBoxNumber() const { return skyBoxNumber_; }

private:
    int skyBoxNumber_ = -1;
};

}  // namespace tt
