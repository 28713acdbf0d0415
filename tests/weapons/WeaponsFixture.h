#pragma once
// The game's main scene with its cannon armed for aiming: a chain of forecast markers under
// the cannon, the aim sign, and makers for 1-unit blocks resting in the city. The camera
// stands at (0, 5, −10) looking along +z; the backdrop's front face is at z = 39.5.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "city/BuildingBlock.h"
#include "city/City.h"
#include "city/Explosion.h"
#include "platform/data/ProjectSettings.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "tests/game/GameFixture.h"
#include "weapons/Cannon.h"
#include "weapons/Shells.h"
#include "weapons/TargetPointSign.h"

namespace tt::test {

/// The layer shells fly on: it touches neither itself, the cannon nor the 2D layer, so pellets
/// that start overlapping do not push each other apart.
inline constexpr int SHELLS_LAYER = 12;

inline void AddShellsLayer() {
    ProjectSettings& settings = ProjectSettings::Get();
    settings.layers[SHELLS_LAYER] = "Shells";
    settings.SetLayersCollide(SHELLS_LAYER, SHELLS_LAYER, false);
    settings.SetLayersCollide(SHELLS_LAYER, settings.NameToLayer("Cannon"), false);
    settings.SetLayersCollide(SHELLS_LAYER, settings.NameToLayer("UI"), false);
}

/// Shell templates as the game ships them: the standard shell (radius 0.5 at scale 1, no
/// drag), the small shell launchers use, and a plain explosion.
inline void AddShellTemplates() {
    Resources::AddFromText("Prefabs/Explosions/Explosion", R"({"name": "Explosion",
        "components": [{"type": "Explosion"}]})");
    const std::string shell = R"({"name": "Shells", "tag": "Shells", "layer": "Shells",
        "components": [{"type": "SphereCollider", "radius": 0.5},
                       {"type": "RigidBody", "mass": 1, "drag": 0, "useGravity": true},
                       {"type": "Shells", "collideNotCountTime": 0.08,
                        "explosionPrefab": {"template": "Prefabs/Explosions/Explosion"}}]})";
    Resources::AddFromText("Prefabs/Shells/Shells", shell);
    Resources::AddFromText("Prefabs/Shells/SmallShells", shell);
    Resources::AddFromText("Prefabs/Shells/RapidFireShells", R"({"name": "RapidFireShells",
        "components": [{"type": "RapidFireShells", "rapidFireSpan": 0.15,
                        "shellsPrefab": {"template": "Prefabs/Shells/SmallShells"}}]})");
    Resources::AddFromText("Prefabs/Shells/ShotGunShells", R"({"name": "ShotGunShells",
        "components": [{"type": "ShotGunShells", "FireMaxRadius": 8,
                        "shellsPrefab": {"template": "Prefabs/Shells/SmallShells"}}]})");
    Resources::AddFromText("Prefabs/Shells/ExplosiveShells", R"({"name": "ExplosiveShells", "tag": "Shells",
        "layer": "Shells",
        "components": [{"type": "SphereCollider", "radius": 0.5},
                       {"type": "RigidBody", "mass": 1, "drag": 0, "useGravity": true},
                       {"type": "Shells", "explosionPrefab": {"template": "Prefabs/Explosions/Explosion"}},
                       {"type": "ExplosiveShells", "radialFireNum": 6, "radialFireRadius": 12,
                        "shellsPrefab": {"template": "Prefabs/Shells/SmallShells"}}]})");
}

/// Counts the ends a shell or a shot reports. The count is shared with the actions, which may
/// still run when the scene is torn down after the test.
struct EndCount {
    std::shared_ptr<int> count = std::make_shared<int>(0);
    int ends() const { return *count; }
    std::function<void()> Action() {
        return [c = count] { ++*c; };
    }
};

class WeaponsFixture : public GameFixture {
public:
    static constexpr int MARKERS = 20;

    WeaponsFixture() {
        AddShellsLayer();
        AddShellTemplates();
    }
    /// Shells still flying end as the scene goes: while the test's members still live.
    void TearDown() override { scene.reset(); }
    Cannon* cannon = nullptr;
    TargetPointSign* sign = nullptr;
    int sniped = 0;

    /// Boots, gives the cannon its markers, sign and shell templates, and starts a stage of
    /// `type`.
    void Arm(int markers = MARKERS, FireType type = FireType::STANDARD) {
        Boot();
        cannon = gm->cannon.get();
        cannon->shellsPrefab = Resources::Load("Prefabs/Shells/Shells");
        cannon->rapidShellsPrefab = Resources::Load("Prefabs/Shells/RapidFireShells");
        cannon->shotgunShellsPrefab = Resources::Load("Prefabs/Shells/ShotGunShells");
        cannon->explosiveShellsPrefab = Resources::Load("Prefabs/Shells/ExplosiveShells");
        gm->nowFireType = type;
        GameObject* forecast = scene->CreateObject("Forecast", cannon->gameObject());
        for (int i = 0; i < markers; ++i) {
            GameObject* m = scene->CreateObject("Marker" + std::to_string(i), forecast);
            m->transform.SetLocalScale(Vec3(0.12f, 0.12f, 1.0f));
        }
        cannon->forecastParent = forecast;
        GameObject* signObject = scene->CreateObject("TargetPointSign", cannon->gameObject());
        sign = signObject->AddComponent<TargetPointSign>();
        cannon->targetPoint = sign;
        StartGame();
        HoldCameraAtItsStart();
        SetBlocks(100, 0);  // far from the quota: the stage never clears under a test
        auto controllers = cannon->snipingAction;
        cannon->snipingAction = [this, controllers] {
            ++sniped;
            if (controllers) controllers();
        };
    }

    Camera& camera() { return *gm->mainCamera->cameraComp(); }
    /// The camera follows the city's fixed point from the stage start: put that point where the
    /// camera stands, so taps land where the tests expect them.
    void HoldCameraAtItsStart() {
        const Vec3 start(0, 5, -10);
        if (gm->city && gm->city->fixedPoint) gm->city->fixedPoint->transform.SetPosition(start);
        gm->mainCamera->transform().SetPositionAndRotation(start, Quat(1, 0, 0, 0));
    }
    /// The pixel the camera shows `world` at.
    Vec2 PixelOf(const Vec3& world) { return Vec2(camera().WorldToScreenPoint(world)); }
    /// Taps the pixel of `world` outside a shot.
    void TapAt(const Vec3& world, bool isFireNow = false) { cannon->Snipe(PixelOf(world), isFireNow); }

    /// A 1-unit block resting in the city (kinematic until released).
    BuildingBlock* Block(const Vec3& position, const std::string& name = "Block") {
        GameObject* go = scene->CreateObject(name);
        go->layer = ProjectSettings::Get().NameToLayer("Building");
        go->tag = "Block";
        go->transform.SetPosition(position);
        go->AddComponent<BoxCollider>();
        go->AddComponent<RigidBody>()->SetKinematic(true);
        BuildingBlock* block = go->AddComponent<BuildingBlock>();
        scene->System<PhysicsWorld>().SyncTransforms();
        return block;
    }

    /// A standard shell launched from `from` at `velocity` with the cannon's award values.
    Shells* Launch(const Vec3& from, const Vec3& velocity, float lifeTime, EndCount& count,
                   const char* prefab = "Prefabs/Shells/Shells", bool pierce = false) {
        Shells* shell = Shells::Create(*Resources::Load(prefab));
        shell->Initialize(10, 40.0f, 3.0f, from, 1.0f);
        if (pierce) shell->sphereCollider()->SetTrigger(true);
        shell->Fire(velocity, lifeTime, nullptr, count.Action());
        return shell;
    }

    /// A static box on the ground layer.
    GameObject* Ground(const Vec3& position, const Vec3& size) {
        GameObject* go = scene->CreateObject("Ground");
        go->layer = ProjectSettings::Get().NameToLayer("Ground");
        go->transform.SetPosition(position);
        go->AddComponent<BoxCollider>()->SetSize(size);
        scene->System<PhysicsWorld>().SyncTransforms();
        return go;
    }

    /// The stage's deletion volume: a trigger tagged "ShellsDeleteSpace".
    GameObject* DeleteSpace(const Vec3& position, const Vec3& size) {
        GameObject* go = scene->CreateObject("DeleteSpace");
        go->tag = "ShellsDeleteSpace";
        go->layer = ProjectSettings::Get().NameToLayer("ShellsDeleteSpaceAndBackTouchAria");
        go->transform.SetPosition(position);
        BoxCollider* box = go->AddComponent<BoxCollider>();
        box->SetSize(size);
        box->SetTrigger(true);
        scene->System<PhysicsWorld>().SyncTransforms();
        return go;
    }

    int Explosions() { return static_cast<int>(scene->FindObjectsOfType<Explosion>().size()); }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) scene->Frame(Time::FIXED_DELTA_TIME);
    }

    std::vector<bool> MarkersShown() const {
        std::vector<bool> shown;
        for (const Ref<GameObject>& m : cannon->forecastObjList) shown.push_back(m && m->activeSelf());
        return shown;
    }
    int ShownMarkers() const {
        int n = 0;
        for (bool s : MarkersShown()) n += s;
        return n;
    }
};

}  // namespace tt::test
