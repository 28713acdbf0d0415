/*
 * Reaches the settings through the active scene, so each scene keeps its own.
 */
#include "platform/render/RenderSettings.h"

namespace tt {

RenderSettings* RenderSettings::Active() {
    Scene* s = Scene::Active();
    return s ? &s->System<RenderSettings>() : nullptr;
}

}  // namespace tt
