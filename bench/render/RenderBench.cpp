// A city of 10,000 blocks in four materials: instanced batches against one draw call per
// block, in the same run. "Submit" is the CPU time of building and issuing a frame (the GPU
// is waited for outside the timing); "Frame" includes waiting for the GPU (llvmpipe here).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"

namespace tt::bench {
namespace {

constexpr int BLOCKS = 10000;

/// 20 buildings of 500 blocks (5 x 5 x 20) in four materials, a camera that sees them all,
/// a sun with shadows and a sky.
void BuildCity(Scene& scene) {
    GameObject* cam = scene.CreateObject("Camera");
    cam->tag = "MainCamera";
    cam->transform.SetPosition({2, 30, -120});
    cam->transform.SetRotation(math::LookRotation(Vec3(2, 10, 22) - Vec3(2, 30, -120)));
    cam->AddComponent<Camera>();
    scene.CreateObject("Sun")->AddComponent<Light>()->transform().SetEulerAngles({50, 30, 0});
    RenderSettings& rs = scene.System<RenderSettings>();
    rs.shadowDistance = 400;
    auto sky = std::make_shared<Material>("Sky");
    sky->shader = MaterialShader::SkyGradient;
    rs.skybox = sky;
    std::vector<std::shared_ptr<Material>> materials;
    for (int i = 0; i < 4; ++i) {
        auto m = std::make_shared<Material>("M" + std::to_string(i));
        m->color = {0.3f + 0.15f * static_cast<float>(i), 0.5f, 0.7f - 0.1f * static_cast<float>(i), 1};
        materials.push_back(m);
    }
    for (int i = 0; i < BLOCKS; ++i) {
        int building = i / 500, k = i % 500;
        GameObject* go = scene.CreateObject("Block");
        go->transform.SetPosition({static_cast<float>(building % 5) * 12.0f - 24.0f + static_cast<float>(k % 5),
                                   static_cast<float>(k / 25) + 0.5f,
                                   static_cast<float>(building / 5) * 12.0f + static_cast<float>((k / 5) % 5)});
        go->transform.SetLocalScale(Vec3(0.96f));
        auto* r = go->AddComponent<MeshRenderer>();
        r->SetMesh(Mesh::Cube());
        r->SetMaterial(materials[static_cast<size_t>(i) % materials.size()]);
    }
}

void Report(benchmark::State& state, const RenderStats& s) {
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["mesh_draw_calls"] = s.meshDrawCalls;
    state.counters["shadow_draw_calls"] = s.shadowDrawCalls;
    state.counters["instances"] = s.instances;
}

// --- Building the frame's batches alone (no GPU) ---

void BM_BuildFrame(benchmark::State& state) {
    NullRenderer counting(true);
    RenderSystem::SetBackend(&counting);
    Scene scene;
    BuildCity(scene);
    RenderSystem& rs = scene.System<RenderSystem>();
    rs.instancing = state.range(0) != 0;
    for (auto _ : state) benchmark::DoNotOptimize(rs.BuildFrame().instances.data());
    counting.Draw(rs.frame());
    Report(state, counting.lastStats());
    RenderSystem::SetBackend(nullptr);
}
BENCHMARK(BM_BuildFrame)->ArgName("instanced")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// --- The GL renderer ---

struct Gl {
    std::unique_ptr<Window> window;
    std::unique_ptr<GLRenderer> renderer;
    static Gl& Get() {
        static Gl gl = [] {
            Gl g;
            WindowOptions o;
            o.vsync = false;
            o.width = 1080;
            o.height = 1920;
            g.window = Window::Create(o);
            if (g.window) g.renderer = GLRenderer::Create(false);
            if (g.renderer) log::Info("renderer: {}", g.renderer->description());
            return g;
        }();
        return gl;
    }
};

void GlFrame(benchmark::State& state, bool waitForGpu) {
    Gl& gl = Gl::Get();
    if (!gl.renderer) {
        state.SkipWithError("no GL context (needs a display or SDL_VIDEODRIVER=offscreen)");
        return;
    }
    RenderSystem::SetBackend(gl.renderer.get());
    Scene scene;
    BuildCity(scene);
    RenderSystem& rs = scene.System<RenderSystem>();
    rs.instancing = state.range(0) != 0;
    rs.Render();  // uploads meshes and the shadow map once, outside the timing
    gl.renderer->Finish();
    for (auto _ : state) {
        rs.Render();
        if (waitForGpu) {
            gl.renderer->Finish();
        } else {
            state.PauseTiming();
            gl.renderer->Finish();
            state.ResumeTiming();
        }
    }
    Report(state, gl.renderer->lastStats());
    RenderSystem::SetBackend(nullptr);
}

void BM_GlSubmit(benchmark::State& state) { GlFrame(state, false); }
void BM_GlFrame(benchmark::State& state) { GlFrame(state, true); }
BENCHMARK(BM_GlSubmit)->ArgName("instanced")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GlFrame)->ArgName("instanced")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tt::bench

int main(int argc, char** argv) {
    // With no X, SDL's offscreen driver still gives a GL context (through EGL).
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    tt::log::SetStderr(true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
