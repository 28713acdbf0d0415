/*
 * Draws small scenes through a real OpenGL context and compares the calls issued and the pixels
 * read back with what each scene should cost and show. The fixture opens a window, creates the
 * renderer on its context and registers it as the render backend, then undoes this in reverse
 * order. A test builds a scene, runs frames or renders directly, and reads the renderer's
 * statistics, its pixels or the captured log. Where no context can be opened the fixture skips its
 * tests; the check of shader headers needs no window.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawList2D.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/GLShader.h"
#include "platform/render/GLShaderSources.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace tt::test {
namespace {

/// The GL driver keeps one-time allocations it never frees (and unloads the code that made
/// them, so they cannot be named in a suppression); they are not ours to report.
struct DriverAllocations {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer counts these calls, so each disable needs its enable on the same thread; a
    // constructor and destructor pair keeps them matched.
    DriverAllocations() { __lsan_disable(); }
    ~DriverAllocations() { __lsan_enable(); }
#endif
};

/// A real window and GL renderer (X when there is a display, EGL offscreen otherwise).
class GLRendererTest : public ::testing::Test {
protected:
    // Tests start on desktop GL; the one for OpenGL ES calls Open again to replace the context.
    void SetUp() override { Open(false); }
    void TearDown() override {
        // The backend is a plain pointer to the renderer, so it is cleared before the renderer
        // goes. The renderer goes before the window, whose context its GL objects belong to.
        RenderSystem::SetBackend(nullptr);
        renderer.reset();
        window.reset();
        Screen::Reset();
    }
    // May be called while a window is open, so it first takes down the old one. The skip and
    // assert macros return from this function only: a test that calls it must check renderer
    // before going on.
    void Open(bool gles) {
        RenderSystem::SetBackend(nullptr);
        renderer.reset();
        window.reset();
        WindowOptions o;
        o.gles = gles;
        o.vsync = false;
        o.width = 270;
        o.height = 480;
        window = Window::Create(o);
        // A machine without a display or driver is no failure of the renderer, so this skips; once
        // a context exists, a renderer that cannot be created fails the test.
        if (!window) GTEST_SKIP() << "no window with a GL context here (see the error line above)";
        renderer = GLRenderer::Create(gles);
        ASSERT_TRUE(renderer) << "the context opened, so every shader must compile";
        RenderSystem::SetBackend(renderer.get());
    }
    // Reads the pixel at a fraction of the picture's size. Fractions must stay below 1: on a width
    // of 270, 0.5 gives column 135, but 1 gives 270, one past the last.
    static Color At(const Texture& t, float fx, float fy) {
        return t.GetPixel(static_cast<int>(fx * static_cast<float>(t.width)), static_cast<int>(fy * static_cast<float>(t.height)));
    }
    // The default tolerance lets an 8-bit channel be two steps off, for rounding on the way
    // through the framebuffer. Alpha is not compared.
    static bool Near(const Color& a, const Color& b, float tol = 2.5f / 255) {
        return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
    }

    // Must stay the first member: it is then built before the window and renderer and destroyed
    // after them, so what the driver allocates while opening and closing falls inside its span.
    DriverAllocations ignored;
    std::unique_ptr<Window> window;
    std::unique_ptr<GLRenderer> renderer;
};

/// Fills the overlay each frame, as the 2D layer does, with one picture in the corner.
class OverlayFiller : public Component {
    TT_COMPONENT(OverlayFiller)
public:
    std::shared_ptr<Texture> picture;
    void LateUpdate() override {
        // The whole list is assigned rather than appended to, so it does not grow from frame to
        // frame.
        DrawList2D& l = scene()->System<Overlay2D>().list;
        l.vertices = {{{0, 0}, {0, 0}, Color::White()},
                      {{100, 0}, {1, 0}, Color::White()},
                      {{100, 100}, {1, 1}, Color::White()},
                      {{0, 100}, {0, 1}, Color::White()}};
        // Two triangles share the corners 0 and 2 to make the square; the command below draws all
        // six indices.
        l.indices = {0, 1, 2, 0, 2, 3};
        l.commands = {{picture, 0, 6, {0, 0, -1, -1}}};
    }
};

/// A scene that uses every part of a frame: shadows, two materials, an own instance, blended
/// glass, the sky, particles, a render target and the overlay.
struct FullScene {
    Scene scene;
    std::shared_ptr<Texture> picture = Texture::CreateRenderTarget(64, 64);
    FullScene() {
        auto sky = std::make_shared<Material>("Sky");
        sky->shader = MaterialShader::SkyGradient;
        scene.System<RenderSettings>().skybox = sky;
        GameObject* cam = scene.CreateObject("Camera");
        cam->transform.SetPosition({0, 5, -15});
        // LookRotation takes a direction, so this is the target minus the camera's position.
        cam->transform.SetRotation(math::LookRotation(Vec3(0, 2, 0) - Vec3(0, 5, -15)));
        cam->AddComponent<Camera>();
        GameObject* side = scene.CreateObject("Side");
        side->transform.SetPosition({12, 4, 0});
        side->transform.SetRotation(math::LookRotation(Vec3(-12, -2, 0)));
        // The overlay at the end shows this same texture, so the scene both draws into it and
        // reads from it.
        side->AddComponent<Camera>()->targetTexture.ptr = picture;
        scene.CreateObject("Sun")->AddComponent<Light>()->transform().SetEulerAngles({50, 30, 0});
        auto a = std::make_shared<Material>("A"), b = std::make_shared<Material>("B");
        auto glass = std::make_shared<Material>("Glass");
        glass->blend = BlendMode::Alpha;
        glass->color.a = 0.5f;
        // The choices below split the thirty blocks into 14 cubes in B, 8 cubes in A, 6 spheres in
        // A, one red sphere and one glass cube. Block 7, for example, is a sphere at x = 7 % 6 - 3
        // = -2 and y = 7 / 6 + 0.5 = 1.5.
        for (int i = 0; i < 30; ++i) {
            auto* r = scene.CreateObject("Block")->AddComponent<MeshRenderer>();
            r->transform().SetPosition({static_cast<float>(i % 6) - 3.0f, static_cast<float>(i / 6) + 0.5f, 0});
            r->SetMesh(i % 4 == 3 ? Mesh::Sphere() : Mesh::Cube());
            r->SetMaterial(i % 2 ? a : b);
            // Calling material() gives this renderer its own copy, so A stays unchanged for the
            // other blocks.
            if (i == 7) r->material()->color = {1, 0, 0, 1};
            if (i == 12) r->SetMaterial(glass);
        }
        auto* ps = scene.CreateObject("Sparks")->AddComponent<ParticleSystem>();
        ps->bursts = {{0, 40}};
        ps->emissionRate = 0;
        scene.CreateObject("Overlay")->AddComponent<OverlayFiller>()->picture = picture;
    }
};

TEST_F(GLRendererTest, IssuesExactlyTheCallsTheFrameCosts) {
    FullScene s;
    s.scene.Frame(1.0f / 60);
    s.scene.Frame(1.0f / 60);
    // Cost() is what the collected frame should take, while lastStats() is what the renderer
    // counted as it drew; the test ties the two together.
    RenderStats want = s.scene.System<RenderSystem>().frame().Cost();
    RenderStats got = renderer->lastStats();
    // Guards the comparison of shadow calls below, which would also hold if neither side had any.
    EXPECT_GT(want.shadowDrawCalls, 0);
    EXPECT_EQ(got.drawCalls, want.drawCalls);
    EXPECT_EQ(got.meshDrawCalls, want.meshDrawCalls);
    EXPECT_EQ(got.shadowDrawCalls, want.shadowDrawCalls);
    EXPECT_EQ(got.instances, want.instances);
    EXPECT_EQ(got.triangles, want.triangles);
}

TEST_F(GLRendererTest, OneCallPerObjectDrawsTheSamePictureAsInstancing) {
    FullScene s;
    s.scene.Find("Sparks")->SetActive(false);  // the one thing that moves between frames
    s.scene.Frame(1.0f / 60);
    auto a = renderer->ReadPixels(Screen::width(), Screen::height());
    s.scene.System<RenderSystem>().instancing = false;
    s.scene.Frame(1.0f / 60);
    auto b = renderer->ReadPixels(Screen::width(), Screen::height());
    ASSERT_EQ(a->pixels.size(), b->pixels.size());
    // No tolerance here: a single differing byte in any channel fails the test.
    size_t differing = 0;
    for (size_t i = 0; i < a->pixels.size(); ++i) differing += a->pixels[i] != b->pixels[i];
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(renderer->lastStats().meshDrawCalls, 20) << "the second picture took a call per block";
}

TEST_F(GLRendererTest, ClearColourUnlitColourAndARenderTargetShownByTheOverlay) {
    Scene scene;
    GameObject* camObj = scene.CreateObject("Camera");
    camObj->transform.SetPosition({0, 0, -5});
    auto* cam = camObj->AddComponent<Camera>();
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = {0.2f, 0.4f, 0.6f, 1};
    auto red = std::make_shared<Material>("Red");
    red->shader = MaterialShader::Unlit;
    red->color = {1, 0, 0, 1};
    auto* block = scene.CreateObject("Block")->AddComponent<MeshRenderer>();
    block->SetMesh(Mesh::Cube());
    block->SetMaterial(red);
    // A second camera sees only layer 3 (nothing there) and clears its picture to green.
    auto picture = Texture::CreateRenderTarget(32, 32);
    GameObject* rtObj = scene.CreateObject("PictureCamera");
    auto* rtCam = rtObj->AddComponent<Camera>();
    rtCam->targetTexture.ptr = picture;
    rtCam->clearFlags = CameraClearFlags::SolidColor;
    rtCam->backgroundColor = {0, 1, 0, 1};
    // A mask with bit 3 alone leaves out the block, which stays on its default layer, so only the
    // clear colour reaches the picture.
    rtCam->cullingMask = 1 << 3;
    scene.Frame(1.0f / 60);
    DrawList2D& l = scene.System<Overlay2D>().list;
    // The overlay square covers the last 50 pixels each way. At 270x480 that is x from 220 and y
    // from 430, and the probe at (260, 470) lies inside it.
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    l.vertices = {{{w - 50, h - 50}, {0, 0}, Color::White()},
                  {{w, h - 50}, {1, 0}, Color::White()},
                  {{w, h}, {1, 1}, Color::White()},
                  {{w - 50, h}, {0, 1}, Color::White()}};
    l.indices = {0, 1, 2, 0, 2, 3};
    l.commands = {{picture, 0, 6, {0, 0, -1, -1}}};
    // Renders directly instead of running another frame, with the list just filled by hand.
    scene.System<RenderSystem>().Render();
    auto shot = renderer->ReadPixels(Screen::width(), Screen::height());
    EXPECT_TRUE(Near(At(*shot, 0.5f, 0.5f), {1, 0, 0, 1})) << "the block fills the middle";
    EXPECT_TRUE(Near(At(*shot, 0.05f, 0.05f), cam->backgroundColor)) << "the clear colour around it";
    EXPECT_TRUE(Near(shot->GetPixel(Screen::width() - 10, Screen::height() - 10), {0, 1, 0, 1}))
        << "the overlay shows the other camera's picture in the top right";
}

TEST_F(GLRendererTest, ABrokenShaderIsOneErrorLineWithTheDriversLog) {
    log::ScopedLogCapture capture;
    // The vertex source is a working one, so the failure can only come from the fragment stage,
    // which uses an undeclared name.
    auto shader = GLShader::Create("broken", glsl::OVERLAY_VS, "#version 330 core\nvoid main() { oops; }\n", false);
    EXPECT_FALSE(shader);
    auto errors = capture.errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("shader broken (fragment stage) failed to compile: "), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("oops"), std::string::npos) << "the driver names the culprit: " << errors[0];
}

TEST_F(GLRendererTest, TexturesWithoutMatchingPixelsDrawAndAreLoggedOnce) {
    Scene scene;
    scene.CreateObject("Camera")->AddComponent<Camera>()->transform().SetPosition({0, 0, -5});
    auto broken = std::make_shared<Texture>();
    broken->name = "hollow";
    broken->width = 16;
    broken->height = 16;  // but no pixels
    auto m = std::make_shared<Material>("M");
    m->mainTexture = broken;
    auto* r = scene.CreateObject("Block")->AddComponent<MeshRenderer>();
    r->SetMesh(Mesh::Cube());
    r->SetMaterial(m);
    log::ScopedLogCapture capture;
    // Several frames draw the same texture, so an error reported on each draw would be counted
    // three times.
    scene.RunFrames(3);
    EXPECT_EQ(capture.Count(log::Level::Error, "texture hollow"), 1);
}

TEST(GLShaderTest, OneSourceServesBothApis) {
    std::string desktop = GLShader::ForApi(glsl::LIT_FS, false);
    std::string es = GLShader::ForApi(glsl::LIT_FS, true);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // source begins with the header.
    EXPECT_EQ(desktop.rfind("#version 330 core\n", 0), 0u);
    EXPECT_EQ(es.rfind("#version 300 es\n", 0), 0u);
    EXPECT_NE(es.find("precision highp float;"), std::string::npos);
    // Compares from the first input to the end. If that line is renamed in the shader, find gives
    // npos and substr throws, so keep the marker in step.
    EXPECT_EQ(es.substr(es.find("in vec3 vWorld;")), desktop.substr(desktop.find("in vec3 vWorld;")))
        << "only the header differs";
}

TEST_F(GLRendererTest, EveryShaderCompilesForOpenGlEs) {
    Open(true);
    // A skip inside Open returns only from Open, so without this check the test would go on with
    // no renderer.
    if (!renderer) return;
    FullScene s;
    s.scene.Frame(1.0f / 60);
    EXPECT_GT(renderer->lastStats().drawCalls, 5);
    EXPECT_NE(renderer->description().find("OpenGL ES"), std::string::npos) << renderer->description();
}

}  // namespace
}  // namespace tt::test
