#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "SoftRaster.h"
#include "app/UiDemo.h"
#include "UiTestScene.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace tt::test {
namespace {

// The demo overlay drawn by the real OpenGL renderer (offscreen, or under Xvfb) must match the
// CPU picture of the same draw list: same places, same texture orientation, same blending.
// Set TT_UI_GL_PNG to a file name to keep the GPU picture.
/// The GL driver keeps one-time allocations it never frees (and unloads the code that made
/// them, so they cannot be named in a suppression); they are not ours to report.
struct DriverAllocations {
#if defined(__SANITIZE_ADDRESS__)
    DriverAllocations() { __lsan_disable(); }
    ~DriverAllocations() { __lsan_enable(); }
#endif
};

TEST(UiGlTest, RendererDrawsTheOverlayLikeTheReference) {
    [[maybe_unused]] DriverAllocations driver;
    WindowOptions options;
    options.title = "tt_ui_tests";
    options.width = 540;
    options.height = 960;
    options.vsync = false;
    std::unique_ptr<Window> window = Window::Create(options);
    if (!window) GTEST_SKIP() << "no window or GL context here";
    std::unique_ptr<GLRenderer> renderer = GLRenderer::Create(false);
    if (!renderer) GTEST_SKIP() << "no usable GL renderer here";
    RenderSystem::SetBackend(renderer.get());
    {
        Scene scene;
        scene.System<RenderSystem>();
        app::BuildUiDemo(scene);
        window->PollEvents();
        scene.RunFrames(2, FRAME);
        const int w = Screen::width(), h = Screen::height();
        std::shared_ptr<Texture> shot = renderer->ReadPixels(w, h);
        if (const char* file = std::getenv("TT_UI_GL_PNG")) {
            EXPECT_TRUE(shot->SavePng(file));
        }
        Picture reference = Rasterise(scene.System<Overlay2D>().list, w, h);
        Color clear = shot->GetPixel(2, h - 2);  // a corner no element covers
        for (Color& c : reference.pixels)
            if (c.a == 0) c = clear;
        int differing = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Color gpu = shot->GetPixel(x, y), cpu = reference.At(x, y);
                if (cpu.a == 0) cpu = clear;
                // The soft edges of glyphs may blend a little differently; a misplaced or
                // flipped element differs by whole colours over many pixels.
                float worst = std::max(
                    {std::abs(gpu.r - cpu.r), std::abs(gpu.g - cpu.g), std::abs(gpu.b - cpu.b)});
                differing += worst > 0.25f;
            }
        EXPECT_LT(differing, w * h / 200)
            << "pixels that differ from the reference out of " << w * h;
    }
    RenderSystem::SetBackend(nullptr);
    Screen::Reset();
}

}  // namespace
}  // namespace tt::test
