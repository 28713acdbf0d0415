/*
 * Draws one texture, or the part of it that uvRect picks, stretched over the object's whole
 * rectangle.
 */
#include "platform/ui/RawImage.h"

#include "platform/data/ComponentRegistry.h"
#include "platform/ui/RectTransform.h"

namespace tt {

TT_REGISTER_COMPONENT(RawImage);

void RawImage::SetTexture(std::shared_ptr<Texture> t) {
    texture.path = t ? t->name : std::string();
    texture.ptr = std::move(t);
}

void RawImage::PopulateMesh(UIMesh& mesh, float) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    mesh.UseTexture(texture.ptr);
    Vec2 uvMin(uvRect.x, uvRect.y);
    // uvRect holds a corner and a size, so the far corner is their sum.
    mesh.AddQuad(r.min(), r.max(), uvMin, uvMin + Vec2(uvRect.z, uvRect.w), color);
}

}  // namespace tt
