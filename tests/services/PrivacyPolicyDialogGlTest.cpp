#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "../platform/ui/UiTestScene.h"
#include "platform/data/Resources.h"
#include "platform/net/NullHttpClient.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#include "services/PrivacyPolicyDialog.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace tt::test {
namespace {

struct DriverAllocations {
#if defined(__SANITIZE_ADDRESS__)
    DriverAllocations() { __lsan_disable(); }
    ~DriverAllocations() { __lsan_enable(); }
#endif
};

// The shipped dialog with its page open, drawn by the real renderer (offscreen, or under
// Xvfb): the page's white panel inside the margins over the dialog, the red close button in
// the band below it. Set TT_DIALOG_PNG to a file name to keep the picture.
TEST(PrivacyPolicyDialogGlTest, TheOpenPageSitsInItsMarginsWithTheCloseButtonBelow) {
    [[maybe_unused]] DriverAllocations driver;
    WindowOptions options;
    options.title = "tt_services_tests";
    options.width = 540;
    options.height = 960;
    options.vsync = false;
    std::unique_ptr<Window> window = Window::Create(options);
    if (!window) GTEST_SKIP() << "no window or GL context here";
    std::unique_ptr<GLRenderer> renderer = GLRenderer::Create(false);
    if (!renderer) GTEST_SKIP() << "no usable GL renderer here";
    RenderSystem::SetBackend(renderer.get());
    Resources::SetRoot(std::string(TT_TEST_DATA_DIR) + "/../../assets");
    HttpClient::Set(std::make_unique<NullHttpClient>());
    {
        UiTestScene ui(Screen::width(), Screen::height());
        ui.scene.System<RenderSystem>();
        window->PollEvents();
        GameObject* go = ui.scene.Instantiate(*Resources::Load("Prefabs/UI/PrivacyPolicyDialog"), ui.root);
        auto* dialog = go->GetComponent<PrivacyPolicyDialog>();
        go->SetActive(true);
        dialog->SwitchShowWebView(true);
        for (int i = 0; i < 6; ++i) {
            HttpClient::Get().Poll();
            ui.Frame();
        }
        const int w = Screen::width(), h = Screen::height();
        std::shared_ptr<Texture> shot = renderer->ReadPixels(w, h);
        if (const char* file = std::getenv("TT_DIALOG_PNG")) {
            EXPECT_TRUE(shot->SavePng(file));
        }
        auto white = [](const Color& c) { return c.r > 0.97f && c.g > 0.97f && c.b > 0.97f; };
        auto red = [](const Color& c) { return c.r > 0.6f && c.g < 0.4f && c.b < 0.4f; };
        const Rect button = RectTransform::Of(*dialog->HideWebViewButton->gameObject())->screenRect();
        int whiteInPage = 0, redInBand = 0, whiteInBand = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Color c = shot->GetPixel(x, y);
                if (y > 310 && y < h - 110 && x > 110 && x < w - 110) whiteInPage += white(c);
                // The button's own label is white: only the rest of the band must be free of the page.
                if (y < 290) {
                    redInBand += red(c);
                    whiteInBand += white(c) && !button.Contains({static_cast<float>(x), static_cast<float>(y)});
                }
            }
        EXPECT_GT(whiteInPage, (w - 220) * (h - 420) / 2) << "the page covers the dialog inside the margins";
        EXPECT_GT(redInBand, 1000) << "the close button in the bottom band";
        EXPECT_EQ(whiteInBand, 0) << "the page stays out of the band";
    }
    HttpClient::Set(nullptr);
    Resources::UnloadAll();
    RenderSystem::SetBackend(nullptr);
    Screen::Reset();
}

}  // namespace
}  // namespace tt::test
