// Engine core costs beside plain-struct baselines doing the same work in the same run.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/data/Resources.h"

namespace tt::bench {
namespace {

// Carries the reference that makes cloning more than a flat copy. Fields hands only speed and
// target to the visitor; angle is running state and is left out.
class Spinner : public Component {
    TT_COMPONENT(Spinner)
public:
    float angle = 0;
    float speed = 1;
    Ref<GameObject> target;
    template <class V>
    void Fields(V& v) {
        v("speed", speed);
        v("target", target);
    }
    void Update() override { angle += speed * 0.016f; }
};

// --- Instantiate a 1,000-object template ---

std::unique_ptr<GameObject> MakeTemplate(int count) {
    auto root = std::make_unique<GameObject>("Building");
    // The root counts as one object, so a count of 1000 makes 999 blocks beneath it.
    for (int i = 0; i < count - 1; ++i) {
        auto block = std::make_unique<GameObject>("Block" + std::to_string(i));
        // Fills layers of 10 by 10 blocks: i = 123 lands at x 3, y 1, z 2.
        block->transform.SetLocalPosition({float(i % 10), float(i / 100), float((i / 10) % 10)});
        // Every block refers back to the root, so the template holds references into itself. The
        // root's address survives the return, since only the owning pointer moves.
        block->AddComponent<Spinner>()->target = root.get();
        root->AddChild(std::move(block));
    }
    return root;
}

void BM_InstantiateTemplate1000(benchmark::State& state) {
    auto t = MakeTemplate(1000);
    Scene scene;
    for (auto _ : state) {
        GameObject* copy = scene.Instantiate(*t);
        benchmark::DoNotOptimize(copy);
        // Destroying the copy goes untimed, and doing it each round keeps the scene from growing
        // between iterations.
        state.PauseTiming();
        scene.DestroyImmediate(copy);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_InstantiateTemplate1000)->Unit(benchmark::kMicrosecond);

struct PlainBlock {
    std::string name;
    Vec3 position;
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1};
    float angle = 0, speed = 1;
    PlainBlock* target = nullptr;
};

void BM_InstantiateBaselinePlainStructs1000(benchmark::State& state) {
    std::vector<PlainBlock> original(1000);
    for (int i = 0; i < 1000; ++i) original[i].name = "Block" + std::to_string(i);
    for (auto _ : state) {
        // One heap node per object and per component, as the scene graph has.
        std::vector<std::unique_ptr<PlainBlock>> copy;
        // Reserving up front keeps regrowth of the pointer array out of the measurement.
        copy.reserve(1000);
        for (const PlainBlock& b : original) copy.push_back(std::make_unique<PlainBlock>(b));
        // The copied target is still null, so a second pass points each block at the first copy,
        // standing in for the root reference.
        for (auto& b : copy) b->target = copy[0].get();
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_InstantiateBaselinePlainStructs1000)->Unit(benchmark::kMicrosecond);

// --- One frame of 10,000 components with per-frame calls ---

void BM_Frame10000Components(benchmark::State& state) {
    Scene scene;
    for (int i = 0; i < 10000; ++i) scene.CreateObject("Spinner")->AddComponent<Spinner>();
    scene.Frame(1.0f / 60.0f);  // Start pass out of the way
    for (auto _ : state) scene.Frame(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Frame10000Components)->Unit(benchmark::kMicrosecond);

struct PlainBehaviour {
    virtual ~PlainBehaviour() = default;
    virtual void Update() = 0;
    virtual void LateUpdate() {}
};
struct PlainSpinner final : PlainBehaviour {
    float angle = 0, speed = 1;
    // Same arithmetic as Spinner, with a fixed step rather than the frame's delta.
    void Update() override { angle += speed * 0.016f; }
};

void BM_FrameBaselineVirtualLoop10000(benchmark::State& state) {
    std::vector<std::unique_ptr<PlainBehaviour>> all;
    for (int i = 0; i < 10000; ++i) all.push_back(std::make_unique<PlainSpinner>());
    for (auto _ : state) {
        // Two full passes, so every Update finishes before the first LateUpdate. That is 20,000
        // virtual calls per iteration, reported as 10,000 items.
        for (auto& b : all) b->Update();
        for (auto& b : all) b->LateUpdate();
        // Makes the compiler treat the angles as read, so the updates can't be optimised away.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_FrameBaselineVirtualLoop10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tt::bench

int main(int argc, char** argv) {
    tt::log::SetStderr(false);
    // Takes the library's own flags out of argv, so it must come before the run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
