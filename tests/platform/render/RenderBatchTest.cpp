/*
 * Checks what the render system hands to its backend: how renderers are grouped into batches,
 * which are culled, how cameras are ordered and when a frame is skipped. The fixture installs a
 * null backend, a test fills the scene and calls Frame, and the results are read from the
 * backend's counters or from the frame kept by RenderSystem. The backend and Screen are static
 * state shared beyond one test, so TearDown has to put both back.
 */
#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"

namespace tt::test {
namespace {

/// A scene drawn by a null renderer that still receives every frame.
class RenderBatchTest : public ::testing::Test {
protected:
    void SetUp() override { RenderSystem::SetBackend(&backend); }
    void TearDown() override {
        // RenderSystem was given the address of a fixture member, so it must let go before the
        // fixture is destroyed.
        RenderSystem::SetBackend(nullptr);
        Screen::Reset();
    }

    Camera* AddCamera(const Vec3& at = {0, 20, -60}, const Vec3& look = {0, 10, 20}) {
        GameObject* go = scene.CreateObject("Camera");
        go->tag = "MainCamera";
        go->transform.SetPosition(at);
        // Needs `look` to differ from `at`, since a zero vector has no direction.
        go->transform.SetRotation(math::LookRotation(look - at));
        return go->AddComponent<Camera>();
    }
    MeshRenderer* AddBlock(const Vec3& at, const std::shared_ptr<Material>& m, GameObject* parent = nullptr) {
        GameObject* go = scene.CreateObject("Block", parent);
        // The position is local: it equals the world position only without a parent, or under one
        // with an identity transform.
        go->transform.SetLocalPosition(at);
        auto* r = go->AddComponent<MeshRenderer>();
        r->SetMesh(Mesh::Cube());
        r->SetMaterial(m);
        return r;
    }
    /// A city of `count` blocks in `materials.size()` materials, 25 x 20 blocks a building.
    std::vector<MeshRenderer*> City(int count, const std::vector<std::shared_ptr<Material>>& materials) {
        std::vector<MeshRenderer*> out;
        for (int i = 0; i < count; ++i) {
            // A layer holds 5 x 5 blocks and a building 20 layers; buildings stand five to a row,
            // 12 units apart. For i = 637, building is 1 and inBuilding 137, giving x = 12 - 24 +
            // 2 = -10, y = 5 + 0.5 and z = 0 + 2, and with three materials it takes number 637 % 3
            // = 1.
            int building = i / 500, inBuilding = i % 500;
            Vec3 at(static_cast<float>(building % 5) * 12.0f - 24.0f + static_cast<float>(inBuilding % 5),
                    static_cast<float>(inBuilding / 25) + 0.5f,
                    static_cast<float>(building / 5) * 12.0f + static_cast<float>((inBuilding / 5) % 5));
            out.push_back(AddBlock(at, materials[static_cast<size_t>(i) % materials.size()]));
        }
        return out;
    }
    static std::vector<std::shared_ptr<Material>> Materials(int n) {
        std::vector<std::shared_ptr<Material>> m;
        for (int i = 0; i < n; ++i) m.push_back(std::make_shared<Material>("M" + std::to_string(i)));
        return m;
    }

    // Declared before the scene, so it is destroyed after it and outlives everything that might
    // still draw.
    NullRenderer backend{true};
    Scene scene;
};

TEST_F(RenderBatchTest, TenThousandBlocksInAFewMaterialsDrawInAtMostTenCalls) {
    // The camera stands well back and looks at about the middle of the 20 buildings. Nearer, some
    // blocks would be culled and the instance count would fall short.
    AddCamera({2, 30, -120}, {2, 10, 22});
    // The farthest blocks are more than 160 units from the camera, so the shadow distance is set
    // well beyond them.
    scene.System<RenderSettings>().shadowDistance = 400;
    scene.CreateObject("Sun")->AddComponent<Light>()->transform().SetEulerAngles({50, 30, 0});
    auto sky = std::make_shared<Material>("Sky");
    sky->shader = MaterialShader::SkyGradient;
    scene.System<RenderSettings>().skybox = sky;
    City(10000, Materials(3));
    scene.Frame(1.0f / 60);
    RenderStats s = backend.lastStats();
    EXPECT_EQ(s.instances, 10000) << "every block is in view";
    EXPECT_EQ(s.meshDrawCalls, 3) << "one instanced call per material";
    EXPECT_EQ(s.shadowDrawCalls, 1) << "shadow casters batch by mesh alone";
    EXPECT_LE(s.drawCalls, 10) << "blocks, their shadows and the sky";
}

TEST_F(RenderBatchTest, WithoutInstancingEveryBlockCostsACall) {
    AddCamera({2, 30, -120}, {2, 10, 22});
    City(2000, Materials(3));
    // Materials are still shared here, so 2000 calls instead of 3 come from this switch alone.
    scene.System<RenderSystem>().instancing = false;
    scene.Frame(1.0f / 60);
    EXPECT_EQ(backend.lastStats().meshDrawCalls, 2000);
}

TEST_F(RenderBatchTest, OwnMaterialInstancesAddOneBatchEach) {
    AddCamera({2, 30, -120}, {2, 10, 22});
    auto materials = Materials(2);
    std::vector<MeshRenderer*> blocks = City(1000, materials);
    // Asking a renderer for material() gives it an instance of its own, so the colour change
    // leaves the other blocks alone and takes these three out of the two shared batches.
    for (int i : {3, 400, 999}) blocks[static_cast<size_t>(i)]->material()->color = {1, 0, 0, 1};
    scene.Frame(1.0f / 60);
    RenderStats s = backend.lastStats();
    EXPECT_EQ(s.meshDrawCalls, 2 + 3);
    EXPECT_EQ(s.instances, 1000);
    const RenderFrame& f = scene.System<RenderSystem>().frame();
    // A camera refers to its batches by index into the frame's common list. Comparing pointers
    // shows that the shared material itself is drawn, not a copy.
    const DrawBatch& first = f.batches[f.cameras[0].firstBatch];
    EXPECT_EQ(first.material, materials[0].get());
}

TEST_F(RenderBatchTest, OnlyEnabledVisibleRenderersOnTheCamerasLayersAreDrawn) {
    Camera* cam = AddCamera({0, 0, -10}, {0, 0, 0});
    auto m = Materials(1)[0];
    MeshRenderer* shown = AddBlock({0, 0, 0}, m);
    MeshRenderer* disabled = AddBlock({1, 0, 0}, m);
    MeshRenderer* hidden = AddBlock({-1, 0, 0}, m);
    AddBlock({0, 0, -30}, m);  // behind the camera
    MeshRenderer* otherLayer = AddBlock({0, 1, 0}, m);
    MeshRenderer* destroyed = AddBlock({0, -1, 0}, m);
    disabled->SetEnabled(false);
    hidden->gameObject()->SetActive(false);
    otherLayer->gameObject()->layer = 11;
    // Clears only bit 11, the layer given to otherLayer, and leaves the other layers visible.
    cam->cullingMask = ~(1 << 11);
    scene.Destroy(destroyed->gameObject());
    scene.Frame(1.0f / 60);  // the destroyed block is still seen in the frame it was destroyed
    // Of the six blocks, the disabled, hidden, behind and other-layer ones drop out, leaving
    // `shown` and `destroyed`.
    EXPECT_EQ(backend.lastStats().instances, 2);
    scene.Frame(1.0f / 60);
    EXPECT_EQ(backend.lastStats().instances, 1);
    const RenderFrame& f = scene.System<RenderSystem>().frame();
    // The count alone would not tell which block survived; its world matrix does.
    EXPECT_EQ(f.instances[0], shown->transform().localToWorld());
}

TEST_F(RenderBatchTest, CamerasDrawRenderTargetsFirstThenByDepth) {
    Camera* front = AddCamera();
    front->depth = 5;
    Camera* back = AddCamera();
    back->depth = -1;
    Camera* picture = AddCamera();
    // The highest depth would put this camera last if depth alone decided. Going first lets the
    // window's cameras use its finished picture in the same frame.
    picture->depth = 10;
    picture->targetTexture.ptr = Texture::CreateRenderTarget(128, 128);
    EXPECT_EQ(scene.System<RenderSystem>().SortedCameras(), (std::vector<Camera*>{picture, back, front}));
    scene.Frame(1.0f / 60);
    const RenderFrame& f = scene.System<RenderSystem>().frame();
    ASSERT_EQ(f.cameras.size(), 3u);
    EXPECT_EQ(f.cameras[0].target, picture->targetTexture.get());
    // The viewport takes the texture's size, not the screen's.
    EXPECT_EQ(f.cameras[0].viewport, Vec4(0, 0, 128, 128));
}

TEST_F(RenderBatchTest, AHiddenOrZeroSizedWindowSkipsDrawingButTheGameGoesOn) {
    AddCamera();
    auto* ps = scene.CreateObject("Smoke")->AddComponent<ParticleSystem>();
    ps->emissionRate = 50;
    ps->looping = true;
    scene.Frame(1.0f / 60);
    int drawn = backend.framesDrawn();
    // One valid size while hidden, then both sides zero, then only the height zero, so neither
    // check can stand in for the others.
    for (auto [w, h, visible] : {std::tuple{1080, 1920, false}, std::tuple{0, 0, true}, std::tuple{1080, 0, true}}) {
        Screen::SetSize(w, h);
        Screen::SetVisible(visible);
        scene.Frame(1.0f / 60);
        EXPECT_EQ(backend.framesDrawn(), drawn) << w << "x" << h << (visible ? "" : " minimised");
    }
    // At 50 per second a frame earns about 0.83 of a particle, so the first whole one from the
    // rate falls in a frame that was not drawn.
    EXPECT_GT(ps->particleCount(), 0u) << "effects still run while nothing is drawn";
    Screen::Reset();
    scene.Frame(1.0f / 60);
    EXPECT_EQ(backend.framesDrawn(), drawn + 1);
}

TEST_F(RenderBatchTest, HeadlessRunsBuildNoFramesAtAll) {
    // Undoes SetUp's choice. The camera and blocks are still added, so an empty frame cannot be
    // put down to having nothing to draw.
    RenderSystem::SetBackend(nullptr);
    AddCamera();
    City(100, Materials(1));
    scene.Frame(1.0f / 60);
    EXPECT_TRUE(scene.System<RenderSystem>().frame().cameras.empty());
    // Clearing the backend leaves a null renderer in place, so backend() can still be called.
    EXPECT_STREQ(RenderSystem::backend().name(), "null");
}

TEST_F(RenderBatchTest, ShadowsCoverTheCastersAndLeaveOutTheGround) {
    AddCamera();
    scene.CreateObject("Sun")->AddComponent<Light>()->transform().SetEulerAngles({60, 20, 0});
    auto m = Materials(1)[0];
    MeshRenderer* ground = AddBlock({0, -0.5f, 0}, m);
    ground->transform().SetLocalScale({500, 1, 500});
    // If the ground cast shadows, the light's box would have to stretch over its 500 units and the
    // texel check at the end would fail.
    ground->castShadows = false;
    AddBlock({-3, 2, 4}, m);
    AddBlock({5, 7, -2}, m);
    scene.Frame(1.0f / 60);
    const RenderFrame& f = scene.System<RenderSystem>().frame();
    ASSERT_TRUE(f.lighting.shadows);
    ASSERT_EQ(f.shadowBatchCount, 1u);
    EXPECT_EQ(f.batches[f.firstShadowBatch].instanceCount, 2u);
    // Each caster's corners land inside the light's box, and the box is not much bigger.
    for (Vec3 corner : {Vec3(-3.5f, 1.5f, 3.5f), Vec3(5.5f, 7.5f, -1.5f)}) {
        Vec4 clip = f.lighting.shadowViewProjection * Vec4(corner, 1);
        // Compared without dividing by w, which fits a parallel light projection, where w stays 1.
        EXPECT_LE(std::abs(clip.x), 1.0f);
        EXPECT_LE(std::abs(clip.y), 1.0f);
        EXPECT_LE(std::abs(clip.z), 1.0f);
    }
    // Texel size times map size is the box's width. The two casters span 9 x 6 x 7 units, a
    // diagonal of about 12.9, so 20 leaves a modest margin.
    EXPECT_LT(f.lighting.shadowTexelWorld, 20.0f / FrameLighting::SHADOW_MAP_SIZE);
}

}  // namespace
}  // namespace tt::test
