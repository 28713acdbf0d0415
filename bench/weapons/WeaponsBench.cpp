// One aim of the shipped cannon (the tap's ray, the elevation solve, the forecast's 20 sphere
// casts and the marker layout) on a city of 2,000 resting one-unit blocks, beside one physics
// step of the same frozen city in the same run. Per-call times: p50 and p95 in ms, and the
// aim's p95 as a ratio of the step's. Target: an aim's p95 within 2 ms on one core.
//   taskset -c 3 tt_weapons_bench --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/GameManager.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/data/ProjectSettings.h"
#include "platform/data/Resources.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "city/BuildingBlock.h"
#include "platform/audio/AudioClip.h"
#include "weapons/Cannon.h"

namespace tt::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int BUILDINGS = 4;
constexpr int SIDE = 5;      // blocks along x and z per building
constexpr int STOREYS = 20;  // 4 × 5 × 5 × 20 = 2,000 blocks
constexpr float FRONT_Z = 30.0f;

const char* const SCENE = R"({"objects": [
  {"name": "GameController", "tag": "GameController", "components": [
    {"type": "FireTypeManager", "fireTypeList": ["STANDARD", "RAPID_FIRE", "RADIAL_FIRE", "PIERECE"],
     "nameList": ["Standard", "Rapid Fire", "Radial Fire", "Pierce"], "getedClearNumList": [0, 1, 2, 3],
     "speedRatioList": [1.0, 1.2, 1.0, 1.6]},
    {"type": "LevelUpManager"},
    {"type": "GameManager", "mainCamera": {"ref": "MainCamera"}, "cannon": {"ref": "Cannon"}}]},
  {"name": "MainCamera", "position": [0, 6, -14], "components": [{"type": "Camera"}, {"type": "FollowingCamera"}]},
  {"template": "Prefabs/Cannon/Cannon", "name": "Cannon",
   "components": [{"type": "Cannon", "followingCamera": {"ref": "MainCamera"}}]}
]})";

/// The shipped cannon in a scene of resting blocks, its stage started.
struct City {
    Scene scene{"WeaponsBench"};
    Cannon* cannon = nullptr;
    std::vector<Vec2> taps;

    City() {
        Scene::SetActive(&scene);
        Screen::SetSize(1080, 1920);
        Resources::SetRoot(TT_ASSET_DIR);
        AudioClip::SetAssetRoot(TT_ASSET_DIR);
        ProjectSettings::Get().Load(std::string(TT_ASSET_DIR) + "/ProjectSettings.json");
        LoadSceneFromText(scene, SCENE, "WeaponsBench.json");
        AddBlocks();
        AddBackdrop();
        scene.System<PhysicsWorld>().SyncTransforms();
        scene.Frame(Time::FIXED_DELTA_TIME);
        GameManager* gm = GameManager::Instance();
        cannon = scene.Find("Cannon")->GetComponent<Cannon>();
        gm->scene = GameManager::Scene::MAIN_GAME;
        gm->nowFireType = FireType::STANDARD;
        cannon->InitMainGame();
        AddTaps(*gm->mainCamera->cameraComp());
    }
    ~City() { Scene::SetActive(nullptr); }

    void AddBlocks() {
        const int building = ProjectSettings::Get().NameToLayer("Building");
        for (int b = 0; b < BUILDINGS; ++b) {
            const float left = -22.0f + 12.0f * static_cast<float>(b);
            for (int y = 0; y < STOREYS; ++y)
                for (int x = 0; x < SIDE; ++x)
                    for (int z = 0; z < SIDE; ++z) {
                        GameObject* go = scene.CreateObject("Block");
                        go->layer = building;
                        go->tag = "Block";
                        go->transform.SetPosition(Vec3(left + static_cast<float>(x), static_cast<float>(y) + 0.5f,
                                                       FRONT_Z + 0.5f + static_cast<float>(z)));
                        go->AddComponent<BoxCollider>();
                        go->AddComponent<RigidBody>()->SetKinematic(true);
                        go->AddComponent<BuildingBlock>();
                    }
        }
    }
    void AddBackdrop() {
        GameObject* go = scene.CreateObject("Backdrop");
        go->layer = ProjectSettings::Get().NameToLayer("ShellsDeleteSpaceAndBackTouchAria");
        go->transform.SetPosition(Vec3(0, 40, 90));
        go->AddComponent<BoxCollider>()->SetSize(Vec3(400, 200, 1));
    }
    /// Front faces at several heights of every building, and sky points over the backdrop.
    void AddTaps(const Camera& camera) {
        for (int b = 0; b < BUILDINGS; ++b)
            for (float y : {2.0f, 7.0f, 12.0f, 18.0f})
                taps.emplace_back(camera.WorldToScreenPoint(Vec3(-19.5f + 12.0f * static_cast<float>(b), y, FRONT_Z)));
        for (float x : {-30.0f, 0.0f, 30.0f}) taps.emplace_back(camera.WorldToScreenPoint(Vec3(x, 45.0f, 89.0f)));
    }
};

struct Result {
    std::vector<double> ms;
};
std::map<std::string, Result>& Results() {
    static std::map<std::string, Result> results;
    return results;
}

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5))];
}

template <class F>
void Timed(benchmark::State& state, const char* name, F&& call) {
    Result& all = Results()[name];
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        call();
        all.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    state.counters["p50_ms"] = Percentile(all.ms, 0.5);
    state.counters["p95_ms"] = Percentile(all.ms, 0.95);
}

std::unique_ptr<City>& SharedCityHolder() {
    static std::unique_ptr<City> city;
    return city;
}

City& SharedCity() {
    if (!SharedCityHolder()) SharedCityHolder() = std::make_unique<City>();
    return *SharedCityHolder();
}

void BM_CannonSnipe(benchmark::State& state) {
    City& city = SharedCity();
    int struck = 0;
    for (const Vec2& tap : city.taps) {
        city.cannon->Snipe(tap, false);
        const Vec3 strike = city.cannon->Simulate();
        struck += glm::dot(strike, strike) > 0.0f;
    }
    // The building taps must end on a block: a forecast through empty sky is the cheap case.
    state.counters["struck"] = struck;
    size_t i = 0;
    int accepted = 0;
    city.cannon->snipingAction = [&accepted] { ++accepted; };
    Timed(state, "snipe", [&] { city.cannon->Snipe(city.taps[i++ % city.taps.size()], false); });
    // A refused tap costs a ray and nothing more: every tap must have aimed for the figure to count.
    state.counters["accepted"] = static_cast<double>(accepted) / static_cast<double>(std::max<size_t>(i, 1));
    city.cannon->snipingAction = nullptr;
}

void BM_FrozenCityStep(benchmark::State& state) {
    City& city = SharedCity();
    PhysicsWorld& world = city.scene.System<PhysicsWorld>();
    Timed(state, "step", [&] { world.FixedStep(Time::FIXED_DELTA_TIME); });
}

BENCHMARK(BM_FrozenCityStep)->Iterations(600);
BENCHMARK(BM_CannonSnipe)->Iterations(600);

}  // namespace
}  // namespace tt::bench

int main(int argc, char** argv) {
    tt::log::SetStderr(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The scene and templates go before the object registry does at exit.
    tt::bench::SharedCityHolder().reset();
    tt::Resources::UnloadAll();
    auto& results = tt::bench::Results();
    const double snipe = tt::bench::Percentile(results["snipe"].ms, 0.95);
    const double step = tt::bench::Percentile(results["step"].ms, 0.95);
    std::printf("snipe p50 %.3f ms, p95 %.3f ms; frozen step p50 %.3f ms, p95 %.3f ms; snipe p95 / step p95 = %.2f\n",
                tt::bench::Percentile(results["snipe"].ms, 0.5), snipe,
                tt::bench::Percentile(results["step"].ms, 0.5), step, step > 0 ? snipe / step : 0.0);
    return 0;
}
