#pragma once
// A scene's lighting environment: the sky, ambient light, reflections and fog.
#include <memory>

#include "platform/core/Scene.h"
#include "platform/render/Cubemap.h"
#include "platform/render/Material.h"

namespace tt {

enum class ReflectionMode { Skybox, Custom };

class RenderSettings : public SceneSystem {
public:
    static constexpr int ORDER = 490;
    explicit RenderSettings(Scene&) {}

    /// The settings of the active scene (made on first use); null without an active scene.
    static RenderSettings* Active();

    /// Drawn behind everything by cameras that clear to the sky; null: the background colour.
    std::shared_ptr<Material> skybox;
    /// Ambient light comes from the sky's colours (top, horizon, bottom) times this.
    float ambientIntensity = 1.0f;
    /// Used for ambient light when there is no sky material.
    Color ambientLight{0.45f, 0.50f, 0.58f, 1.0f};
    ReflectionMode defaultReflectionMode = ReflectionMode::Skybox;
    /// Reflected by shiny surfaces in Custom mode.
    std::shared_ptr<Cubemap> customReflection;
    float reflectionIntensity = 1.0f;

    bool fog = false;
    Color fogColor{0.80f, 0.88f, 0.95f, 1.0f};
    float fogDensity = 0.01f;
    /// Shadows are cast by objects up to this far in front of the camera.
    float shadowDistance = 120.0f;
};

}  // namespace tt
