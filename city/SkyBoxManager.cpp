/*
 * Applies one progress position to the render settings and to two background materials, taking the
 * values from parallel lists. An empty list leaves its setting as it was, while a list that has
 * entries but not the wanted one is logged and refused. The two texture setters work independently
 * of the sky switch and do not change the recorded sky number.
 */
#include "city/SkyBoxManager.h"

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/render/RenderSettings.h"

namespace tt {

TT_REGISTER_COMPONENT(SkyBoxManager);

namespace {

/// True when the list has entry n or is left out entirely.
template <class List>
bool Covers(const List& list, int n) {
    // With 3 entries, positions 0 to 2 pass while -1 and 3 fail. The sign is tested before the
    // cast, which would turn -1 into a huge index.
    return list.empty() || (n >= 0 && static_cast<size_t>(n) < list.size());
}

// Null stands for a list left out. A filled list is indexed without a check, so Covers must have
// accepted `n` first.
template <class List>
const typename List::value_type* At(const List& list, int n) {
    return list.empty() ? nullptr : &list[static_cast<size_t>(n)];
}

}  // namespace

void SkyBoxManager::SetSkyBoxMaterial(int materialNumber) {
    const int n = materialNumber;
    // All four lists are tested before anything is written, so a refused position leaves the
    // previous sky complete instead of mixing two positions.
    if (!Covers(skyBoxMaterials, n) || !Covers(cubemaps, n) || !Covers(brightness, n) ||
        !Covers(reflectedPower, n)) {
        log::Error(
            "{}: SkyBoxManager has no sky entry for position {} (skyBoxMaterials {}, cubemaps {}, "
            "brightness {}, "
            "reflectedPower {})",
            gameObject()->name, n, skyBoxMaterials.size(), cubemaps.size(), brightness.size(),
            reflectedPower.size());
        return;
    }
    skyBoxNumber_ = n;
    RenderSettings& settings = scene()->System<RenderSettings>();
    if (const Asset<Material>* sky = At(skyBoxMaterials, n)) settings.skybox = sky->ptr;
    if (const Asset<Cubemap>* cube = At(cubemaps, n)) {
        settings.defaultReflectionMode = ReflectionMode::Custom;
        settings.customReflection = cube->ptr;
    }
    if (const float* b = At(brightness, n)) settings.ambientIntensity = *b;
    if (const float* r = At(reflectedPower, n)) settings.reflectionIntensity = *r;
}

void SkyBoxManager::SetSkyLineMatTexture(int textureNumber) {
    if (!skyLineMaterial || skyLineTextures.empty()) return;
    if (!Covers(skyLineTextures, textureNumber)) {
        log::Error("{}: SkyBoxManager.skyLineTextures has no entry for position {}",
                   gameObject()->name, textureNumber);
        return;
    }
    skyLineMaterial->SetTexture("_MainTex",
                                skyLineTextures[static_cast<size_t>(textureNumber)].ptr);
}

void SkyBoxManager::SetBGBuildingMatTexture(int textureNumber) {
    if (!bgBuildingMaterial || bgObjTextures.empty()) return;
    if (!Covers(bgObjTextures, textureNumber)) {
        log::Error("{}: SkyBoxManager.bgObjTextures has no entry for position {}",
                   gameObject()->name, textureNumber);
        return;
    }
    // This writes to the material itself, so one call changes every background building that
    // shares it.
    bgBuildingMaterial->SetTexture("_MainTex",
                                   bgObjTextures[static_cast<size_t>(textureNumber)].ptr);
}

bool SkyBoxManager::IsNight(int position) const {
    // A position beyond a short list counts as day, without an error line.
    return position >= 0 && static_cast<size_t>(position) < isNightSkyBox.size() &&
           isNightSkyBox[static_cast<size_t>(position)];
}

}  // namespace tt
