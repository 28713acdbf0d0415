#pragma once
// The sun: a directional light shining along its object's +z.
#include "platform/core/GameObject.h"

namespace tt {

enum class LightShadows { None, Soft };

template <>
struct EnumNames<LightShadows> {
    static constexpr const char* names[] = {"None", "Soft"};
};

class Light : public Component {
    TT_COMPONENT(Light)
public:
    Color color{1.0f, 0.96f, 0.88f, 1.0f};
    float intensity = 1.0f;
    LightShadows shadows = LightShadows::Soft;
    /// 0: shadows invisible, 1: shadowed surfaces get ambient light only.
    float shadowStrength = 0.75f;

    template <class V>
    void Fields(V& v) {
        v("color", color);
        v("intensity", intensity);
        v("shadows", shadows);
        v("shadowStrength", shadowStrength);
    }

    /// The direction the light travels, unit length.
    Vec3 direction() const { return transform().forward(); }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderSystem;
    int32_t renderIndex_ = -1;
};

}  // namespace tt
