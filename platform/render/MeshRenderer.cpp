/*
 * Decides what a renderer shows and how much room it takes in the world, and keeps it on the
 * scene's render list while it is enabled. SetMaterial drops the own copy because that copy would
 * otherwise win over the new shared material in drawnMaterial.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/Scene.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/render/RenderSystem.h"

namespace tt {

TT_REGISTER_COMPONENT(MeshRenderer);

Material* MeshRenderer::material() {
    if (!own_) own_ = (sharedMaterial.ptr ? *sharedMaterial.ptr : *Material::Default()).Clone();
    return own_.get();
}

void MeshRenderer::SetMaterial(std::shared_ptr<Material> m) {
    sharedMaterial.ptr = std::move(m);
    sharedMaterial.path = sharedMaterial.ptr ? sharedMaterial.ptr->name : std::string();
    own_.reset();
}

void MeshRenderer::SetMesh(std::shared_ptr<Mesh> m) {
    mesh.ptr = std::move(m);
    mesh.path = mesh.ptr ? mesh.ptr->name : std::string();
}

const Material& MeshRenderer::drawnMaterial() const {
    if (own_) return *own_;
    if (sharedMaterial.ptr) return *sharedMaterial.ptr;
    return *Material::Default();
}

Bounds MeshRenderer::bounds() const {
    const Mat4& m = transform().localToWorld();
    Vec3 origin(m[3]);
    if (!mesh.ptr) return Bounds(origin, Vec3(0.0f));
    // The box of a transformed box: centre moves with the matrix, half-size grows by |M|.
    Vec3 c = (mesh->boundsMin + mesh->boundsMax) * 0.5f;
    Vec3 e = (mesh->boundsMax - mesh->boundsMin) * 0.5f;
    Vec3 wc = Vec3(m * Vec4(c, 1.0f));
    Vec3 we(0.0f);
    // Adds up how far each half-axis of the box reaches along x, y and z: half-sizes of (1, 1, 1)
    // turned 45 degrees about y give x = 0.707 + 0.707 = 1.414.
    for (int col = 0; col < 3; ++col) we += glm::abs(Vec3(m[col])) * e[col];
    return Bounds(wc, we * 2.0f);
}

void MeshRenderer::OnEnable() { scene()->System<RenderSystem>().Add(*this); }

void MeshRenderer::OnDisable() {
    if (RenderSystem* rs = scene()->FindSystem<RenderSystem>()) rs->Remove(*this);
}

}  // namespace tt
