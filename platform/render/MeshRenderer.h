#pragma once
// Draws a mesh with a material at its object's transform. The material is shared
// (`sharedMaterial`, the same object for every renderer that names it) until material() is
// asked for, which gives this renderer its own copy to change.
#include <memory>

#include "platform/core/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace tt {

class RenderSystem;

class MeshRenderer : public Renderer {
    TT_COMPONENT(MeshRenderer)
public:
    Asset<Mesh> mesh;
    Asset<Material> sharedMaterial;
    bool castShadows = true;
    bool receiveShadows = true;

    template <class V>
    void Fields(V& v) {
        v("mesh", mesh);
        v("material", sharedMaterial);
        v("castShadows", castShadows);
        v("receiveShadows", receiveShadows);
    }

    /// This renderer's own material, copied from the shared one on first use; changing it
    /// touches no other renderer.
    Material* material();
    /// Swaps the renderer's material for `material` (shared; an own copy is dropped).
    void SetMaterial(std::shared_ptr<Material> material);
    void SetMesh(std::shared_ptr<Mesh> mesh);
    /// True once material() made an own copy.
    bool hasOwnMaterial() const { return own_ != nullptr; }
    /// What is drawn: the own copy, else the shared material, else the default one.
    const Material& drawnMaterial() const;

    Bounds bounds() const override;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderSystem;
    std::shared_ptr<Material> own_;
    int32_t renderIndex_ = -1;
};

}  // namespace tt
