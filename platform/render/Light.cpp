/*
 * Keeps a light listed with its scene's render system while enabled; leaving tolerates a scene
 * that has no such system.
 */
#include "platform/render/Light.h"

#include "platform/core/Scene.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/render/RenderSystem.h"

namespace tt {

TT_REGISTER_COMPONENT(Light);

void Light::OnEnable() { scene()->System<RenderSystem>().Add(*this); }

void Light::OnDisable() {
    if (RenderSystem* rs = scene()->FindSystem<RenderSystem>()) rs->Remove(*this);
}

}  // namespace tt
