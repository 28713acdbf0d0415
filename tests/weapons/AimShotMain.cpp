// The aim as a player sees it, drawn in a real window: a small city, the shipped cannon turned
// toward a tapped building, its marker chain and the sign on the strike point. Writes the PNG
// and prints where the sign and the chain's middle marker are on screen:
//   tt_aim_shot FILE.png  →  "sign X Y" and "marker X Y" lines (pixels, origin bottom left)
#include <cstdio>
#include <memory>
#include <string>

#include "city/BuildingBlock.h"
#include "platform/audio/AudioClip.h"
#include "game/GameManager.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/data/ProjectSettings.h"
#include "platform/data/Resources.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/render/Texture.h"
#include "platform/render/Window.h"
#include "weapons/Cannon.h"

namespace tt {
namespace {

// Objects refer to each other by name here, and main finds the cannon through the name "Cannon",
// so a rename has to be made in every place. The camera stands 10 units behind the cannon and 7
// above it, tilted 12 degrees.
const char* const SCENE = R"({"objects": [
  {"name": "GameController", "tag": "GameController", "components": [
    {"type": "FireTypeManager", "fireTypeList": ["STANDARD"], "nameList": ["Standard"],
     "getedClearNumList": [0], "speedRatioList": [1.0]},
    {"type": "LevelUpManager"},
    {"type": "GameManager", "mainCamera": {"ref": "MainCamera"}, "cannon": {"ref": "Cannon"}}]},
  {"name": "MainCamera", "tag": "MainCamera", "position": [0, 7, -13], "rotation": [12, 0, 0],
   "components": [{"type": "Camera", "fieldOfView": 55, "farClipPlane": 400}, {"type": "FollowingCamera"}]},
  {"name": "Sun", "rotation": [50, -38, 0], "components": [{"type": "Light", "intensity": 1.1, "shadowStrength": 0.7}]},
  {"template": "Prefabs/Cannon/Cannon", "name": "Cannon", "position": [0, 0, -3],
   "components": [{"type": "Cannon", "followingCamera": {"ref": "MainCamera"}}]}
]})";

std::shared_ptr<Material> Lit(Color colour) {
    auto m = std::make_shared<Material>("Shot");
    m->color = colour;
    return m;
}

// `at` is the centre of the box, not its base, so something resting on the ground needs half its
// height added to y.
GameObject* Box(Scene& scene, const Vec3& at, const Vec3& size, const std::shared_ptr<Material>& look, int layer) {
    GameObject* go = scene.CreateObject("Box");
    go->layer = layer;
    go->transform.SetPosition(at);
    go->transform.SetLocalScale(size);
    go->AddComponent<BoxCollider>();
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh.ptr = Mesh::Cube();
    r->SetMaterial(look);
    return go;
}

/// Three towers of resting one-unit blocks, in two alternating colours each.
void BuildCity(Scene& scene) {
    // Layers are looked up by name in ProjectSettings, so the settings have to be loaded before
    // the city is built.
    const int building = ProjectSettings::Get().NameToLayer("Building");
    const Color colours[3][2] = {{{0.80f, 0.32f, 0.24f, 1}, {0.90f, 0.50f, 0.36f, 1}},
                                 {{0.95f, 0.82f, 0.56f, 1}, {0.86f, 0.70f, 0.44f, 1}},
                                 {{0.32f, 0.46f, 0.74f, 1}, {0.46f, 0.60f, 0.84f, 1}}};
    // Centre x of each tower's first column. The middle tower has columns at -2, -1, 0 and 1, so
    // its middle is x = -0.5, the x main aims at.
    const float lefts[3] = {-9.0f, -2.0f, 5.0f};
    const int storeys[3] = {9, 14, 7};
    for (int b = 0; b < 3; ++b) {
        // Two materials per tower, shared by all its blocks.
        auto a = Lit(colours[b][0]), c = Lit(colours[b][1]);
        for (int y = 0; y < storeys[b]; ++y)
            for (int x = 0; x < 4; ++x)
                for (int z = 0; z < 4; ++z) {
                    // The half added to y rests the bottom row on the ground, whose top is at y =
                    // 0. Blocks of 0.98 on a one-unit grid leave a gap of 0.02 between neighbours,
                    // and the parity of x + y + z gives a checkerboard. The front face lies at
                    // 28.5 - 0.49 = 28.01, just behind the z of 28 that main aims at.
                    GameObject* go = Box(scene, Vec3(lefts[b] + static_cast<float>(x), static_cast<float>(y) + 0.5f,
                                                     28.5f + static_cast<float>(z)),
                                         Vec3(0.98f), (x + y + z) % 2 ? a : c, building);
                    go->tag = "Block";
                    // Kinematic bodies don't fall or get pushed, so the towers stand still through
                    // all the frames before the picture is taken.
                    go->AddComponent<RigidBody>()->SetKinematic(true);
                    go->AddComponent<BuildingBlock>();
                }
    }
    Box(scene, Vec3(0, -0.5f, 20), Vec3(200, 1, 200), Lit({0.45f, 0.66f, 0.34f, 1}),
        ProjectSettings::Get().NameToLayer("Ground"));
    GameObject* back = Box(scene, Vec3(0, 50, 120), Vec3(400, 200, 1), Lit({0.74f, 0.86f, 0.97f, 1}),
                           ProjectSettings::Get().NameToLayer("ShellsDeleteSpaceAndBackTouchAria"));
    // Only the drawing is switched off. The collider stays in the scene behind the towers, while
    // the picture shows the sky there.
    back->GetComponent<MeshRenderer>()->SetEnabled(false);
}

}  // namespace
}  // namespace tt

// Exits with 2 on wrong usage, and with 1 if the window, the renderer or the PNG fails. The test
// that runs this tool goes on to the picture only after a 0.
int main(int argc, char** argv) {
    using namespace tt;
    if (argc != 2) {
        std::fprintf(stderr, "usage: tt_aim_shot FILE.png\n");
        return 2;
    }
    // The test merges stderr into the output it parses, so log lines are kept out of it.
    log::SetStderr(false);
    WindowOptions options;
    std::unique_ptr<Window> window = Window::Create(options);
    if (!window) return 1;
    // The renderer needs the window's GL context, so it is created second. Being declared later,
    // it is also destroyed first, while the window still exists.
    std::unique_ptr<GLRenderer> renderer = GLRenderer::Create(options.gles);
    if (!renderer) return 1;
    RenderSystem::SetBackend(renderer.get());
    // The inner block makes the scene go away before the templates are unloaded and the backend is
    // cleared below.
    int result = 0;
    {
        // The roots and settings come before the scene is loaded, because the scene text names a
        // template and BuildCity needs the layer names.
        Resources::SetRoot(TT_ASSET_DIR);
        AudioClip::SetAssetRoot(TT_ASSET_DIR);
        ProjectSettings::Get().Load(std::string(TT_ASSET_DIR) + "/ProjectSettings.json");
        Scene scene("AimShot");
        Scene::SetActive(&scene);
        scene.System<InputSystem>();
        RenderSettings& settings = scene.System<RenderSettings>();
        auto sky = std::make_shared<Material>("Sky");
        sky->shader = MaterialShader::SkyGradient;
        settings.skybox = sky;
        settings.ambientIntensity = 0.6f;
        LoadSceneFromText(scene, SCENE, "AimShot.json");
        BuildCity(scene);
        // The boxes were placed through their transforms, so the physics world is brought up to
        // date with them before the first frame.
        scene.System<PhysicsWorld>().SyncTransforms();
        scene.Frame(1.0f / 60.0f);
        GameManager* gm = GameManager::Instance();
        Cannon* cannon = scene.Find("Cannon")->GetComponent<Cannon>();
        // Set after the first frame, so that nothing run in that frame can overwrite it. The
        // cannon refuses an aim outside the main game.
        gm->scene = GameManager::Scene::MAIN_GAME;
        gm->nowFireType = FireType::STANDARD;
        // Has to come before the aim, since it rebuilds the marker list that the aim shows and the
        // code below reads.
        cannon->InitMainGame();
        const Camera& camera = *gm->mainCamera->cameraComp();
        // The middle tower's front face, a third of the way up.
        cannon->Snipe(Vec2(camera.WorldToScreenPoint(Vec3(-0.5f, 5.0f, 28.0f))), false);
        // 30 frames of 1/60 s make half a second of game time.
        const int frames = 30;  // the sign's tween settles
        for (int i = 0; i < frames; ++i) {
            window->PollEvents();
            scene.Frame(1.0f / 60.0f);
            // The pixels are read on the last frame only, and before the swap, because the back
            // buffer's content is undefined after it. A failed save only sets the exit code, so
            // the lines below are still printed and the cleanup still runs.
            if (i == frames - 1 && !renderer->ReadPixels(Screen::width(), Screen::height())->SavePng(argv[1])) result = 1;
            window->SwapBuffers();
        }
        // No frame runs after the picture is read, so the projected points match what it shows.
        const Vec3 sign = camera.WorldToScreenPoint(cannon->targetPoint->transform().position());
        std::printf("sign %.1f %.1f\n", sign.x, sign.y);
        const auto& markers = cannon->forecastObjList;
        int shown = 0;
        // A null entry counts as hidden.
        for (const auto& m : markers) shown += m && m->activeSelf();
        std::printf("shown %d\n", shown);
        // With 9 markers shown, index 4 is taken, which is a shown one as long as the shown
        // markers are at the front of the list. With two or fewer no marker line is printed, and
        // the test fails for lack of it.
        if (shown > 2) {
            const Vec3 middle = camera.WorldToScreenPoint(markers[static_cast<size_t>(shown / 2)]->transform.position());
            std::printf("marker %.1f %.1f\n", middle.x, middle.y);
        }
        // The scene is destroyed at the end of this block, so the active pointer is cleared first
        // and can't dangle.
        Scene::SetActive(nullptr);
    }
    // Templates go before the object registry does at exit.
    Resources::UnloadAll();
    // The backend is a plain pointer to the renderer, which is freed when main returns.
    RenderSystem::SetBackend(nullptr);
    return result;
}
