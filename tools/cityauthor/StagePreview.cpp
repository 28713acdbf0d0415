/*
 * Turns the command line into one saved picture of a stage. Main reads the arguments and takes the
 * stage's type from the descriptions; Draw opens a window and renderer, loads the stage through
 * StageRun, adds sky, sun and camera, and saves the last of a fixed run of frames. The render
 * backend has to be set before the scene is made and outlive it.
 */
#include "tools/cityauthor/StagePreview.h"

#include <cstdio>
#include <memory>

#include "city/City.h"
#include "city/SurvivableSpace.h"
#include "platform/core/Scene.h"
#include "platform/data/Resources.h"
#include "platform/render/Camera.h"
#include "platform/render/Cubemap.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/render/Texture.h"
#include "platform/render/Window.h"
#include "tools/cityauthor/AuthorDescriptions.h"
#include "tools/cityauthor/StageRun.h"
#include "tools/cityauthor/StageSimulation.h"

namespace tt {
namespace {

// Returns 0 once the picture is saved, and 1 when the window, the renderer, the stage or the PNG
// fails.
int Draw(const std::string& stage, City::StageType type, bool night, const std::string& file) {
    WindowOptions options;
    options.width = StagePreview::WIDTH;
    options.height = StagePreview::HEIGHT;
    options.vsync = false;
    options.title = "cityauthor preview";
    std::unique_ptr<Window> window = Window::Create(options);
    if (!window) return 1;
    std::unique_ptr<GLRenderer> renderer = GLRenderer::Create(options.gles);
    if (!renderer) return 1;
    RenderSystem::SetBackend(renderer.get());
    int code = 0;
    {
        // The inner scope destroys the run and its scene while the renderer still exists; only
        // then is the backend cleared.
        StageRun run;
        std::string error;
        if (!run.Load(stage, type, night, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            // Recorded instead of returned, so that the backend is still cleared below before the
            // renderer goes away.
            code = 1;
        } else {
            Scene& scene = run.scene();
            // The sky set the game's sky switcher would pick for a day or a night position.
            const std::string sky = std::string("Resources/Prefabs/Sky/") + (night ? "Night" : "Day");
            RenderSettings& settings = scene.System<RenderSettings>();
            // File names are built by appending to the prefix, so night loads
            // "Resources/Prefabs/Sky/NightSkyBox.json".
            settings.skybox = Material::LoadAsset(sky + "SkyBox.json");
            settings.defaultReflectionMode = ReflectionMode::Custom;
            settings.customReflection = Cubemap::LoadAsset(sky + "Cubemap.json");
            settings.ambientIntensity = night ? 0.5f : 1.0f;
            if (auto bg = Material::LoadAsset("Resources/Prefabs/Sky/BgBuilding.json"))
                bg->SetTexture("_MainTex", Texture::LoadAsset(sky + "BgBuildings.png"));
            if (auto line = Material::LoadAsset("Resources/Prefabs/Sky/SkyLine.json"))
                line->SetTexture("_MainTex", Texture::LoadAsset(sky + "SkyLine.png"));

            GameObject* sun = scene.CreateObject("Sun");
            sun->transform.SetRotation(math::Euler(50.0f, -30.0f, 0.0f));
            Light* light = sun->AddComponent<Light>();
            light->intensity = night ? 0.35f : 1.0f;
            // Sky and sun are in place before this, because starting the run already advances the
            // scene by two frames.
            run.Start();
            City& city = run.city();
            GameObject* eye = scene.CreateObject("PreviewCamera");
            eye->AddComponent<Camera>();
            // The position must be set before LookAt, which turns the camera from where it stands.
            // Without a fixed point the camera stays where it was created.
            if (GameObject* fixed = city.fixedPointCamera()) eye->transform.SetPosition(fixed->transform.position());
            // A city without a city space is viewed towards the world origin.
            const Vec3 look = city.citySpace() ? city.citySpace()->transform().position() : Vec3(0.0f);
            eye->transform.LookAt(look);
            for (int i = 0; i < StagePreview::FRAMES; ++i) {
                window->PollEvents();
                scene.Frame(StageRun::FRAME);
                // Read after the frame is drawn and before the swap, since the back buffer's
                // content is undefined once swapped. This happens on the last pass only, a third
                // of a second into the loop.
                if (i == StagePreview::FRAMES - 1 && !renderer->ReadPixels(Screen::width(), Screen::height())->SavePng(file))
                    code = 1;
                window->SwapBuffers();
            }
        }
    }
    RenderSystem::SetBackend(nullptr);
    return code;
}

}  // namespace

int StagePreview::Main(const std::vector<std::string>& args) {
    std::string stage, file;
    bool night = false;
    // Options may come in any order. A --screenshot with nothing after it and a second stage name
    // both fall through to the error branch.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--night") night = true;
        // The renderer has no debug lines yet, so the editor drawings have nothing to draw with.
        else if (args[i] == "--gizmos") std::fprintf(stderr, "preview: --gizmos draws nothing: the renderer has no debug lines\n");
        else if (args[i] == "--screenshot" && i + 1 < args.size()) file = args[++i];
        else if (stage.empty() && args[i][0] != '-') stage = StageName(args[i]);
        else {
            std::fprintf(stderr, "preview: unexpected argument %s\n", args[i].c_str());
            return 1;
        }
    }
    if (stage.empty() || file.empty()) {
        std::fprintf(stderr, "usage: preview STAGE [--night] [--gizmos] --screenshot FILE\n");
        return 1;
    }
    AuthorDescriptions descriptions;
    std::vector<std::string> errors;
    descriptions.Load(Resources::root() + "/authoring", errors);
    // The description supplies the stage type that Draw needs, so a stage without one is refused
    // before any window opens.
    auto described = descriptions.stages.find(stage);
    if (described == descriptions.stages.end()) {
        std::fprintf(stderr, "preview: %s is not a described stage\n", stage.c_str());
        return 1;
    }
    return Draw(stage, described->second.type, night, file);
}

}  // namespace tt
