#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "UiTestScene.h"
#include "platform/net/ScriptedHttpClient.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#include "platform/ui/TextWebView.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace tt::test {
namespace {

// The page view drawn by the real renderer (offscreen, or under Xvfb): an opaque white panel
// inside the margins, dark text on it, a grey notice line over the bundled copy after a
// failure. Set TT_WEB_VIEW_PNG to a file prefix to keep the pictures.
struct DriverAllocations {
#if defined(__SANITIZE_ADDRESS__)
    DriverAllocations() { __lsan_disable(); }
    ~DriverAllocations() { __lsan_enable(); }
#endif
};

struct Shot {
    std::shared_ptr<Texture> pixels;
    int width = 0, height = 0;
    /// Pixels inside [x0, x1) x [y0, y1) (window pixels, origin bottom left) matching `test`.
    template <class F>
    int Count(int x0, int y0, int x1, int y1, F test) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += test(pixels->GetPixel(x, y));
        return n;
    }
};

bool White(const Color& c) { return c.r > 0.97f && c.g > 0.97f && c.b > 0.97f; }
bool Dark(const Color& c) { return c.r < 0.35f && c.g < 0.35f && c.b < 0.35f; }
bool Grey(const Color& c) {
    return c.r > 0.35f && c.r < 0.8f && std::abs(c.r - c.g) < 0.05f && std::abs(c.r - c.b) < 0.05f;
}

class WebPageViewGlTest : public ::testing::Test {
protected:
    void SetUp() override {
        WindowOptions options;
        options.title = "tt_ui_web_tests";
        options.width = 540;
        options.height = 960;
        options.vsync = false;
        window = Window::Create(options);
        if (!window) GTEST_SKIP() << "no window or GL context here";
        renderer = GLRenderer::Create(false);
        if (!renderer) GTEST_SKIP() << "no usable GL renderer here";
        RenderSystem::SetBackend(renderer.get());
        auto owned = std::make_unique<ScriptedHttpClient>();
        client = owned.get();
        HttpClient::Set(std::move(owned));
    }
    void TearDown() override {
        HttpClient::Set(nullptr);
        RenderSystem::SetBackend(nullptr);
        Screen::Reset();
    }

    /// Shows a load of `result` in a 50/50/50/150 margin view and takes the picture.
    Shot Render(const HttpResult& result, const std::string& name) {
        Scene scene;
        scene.System<RenderSystem>();
        window->PollEvents();
        GameObject* root = scene.CreateObject("Canvas");
        root->AddComponent<Canvas>();
        GameObject* go = scene.CreateObject("WebView", root);
        go->AddComponent<RectTransform>();
        auto* view = go->AddComponent<TextWebView>();
        view->Init(false, {});
        view->SetMargins(50, 50, 50, 150);
        view->SetFallbackPage("<h1>Bundled policy</h1><p>Nothing leaves <b>this device</b>.</p>"
                              "<ul><li>No ads</li><li>No accounts</li></ul>");
        client->Script("https://policy.example/", result);
        view->LoadURL("https://policy.example/");
        for (int i = 0; i < 4; ++i) {
            HttpClient::Get().Poll();
            scene.RunFrames(1, FRAME);
        }
        Shot shot{renderer->ReadPixels(Screen::width(), Screen::height()), Screen::width(), Screen::height()};
        if (const char* prefix = std::getenv("TT_WEB_VIEW_PNG")) {
            EXPECT_TRUE(shot.pixels->SavePng(prefix + name));
        }
        return shot;
    }

    // First, so the driver's own allocations during set-up are not reported either.
    DriverAllocations driver;
    std::unique_ptr<Window> window;
    std::unique_ptr<GLRenderer> renderer;
    ScriptedHttpClient* client = nullptr;
};

TEST_F(WebPageViewGlTest, APageDrawsDarkTextOnAnOpaquePanelInsideTheMargins) {
    HttpResult ok;
    ok.kind = HttpResultKind::Ok;
    ok.status = 200;
    ok.contentType = "text/html";
    ok.body = "<h1>Publisher policy</h1><p>We keep <b>nothing</b>. <a href='x'>A link</a>, <i>italic</i>.</p>";
    const Shot s = Render(ok, "page.png");
    const int w = s.width, h = s.height;
    // Inside the panel: white with text; the bottom band and the side margins are not panel.
    const int panel = s.Count(60, 160, w - 60, h - 60, White);
    EXPECT_GT(panel, (w - 120) * (h - 220) * 8 / 10);
    EXPECT_GT(s.Count(60, h - 200, w - 60, h - 60, Dark), 50) << "the heading near the top";
    EXPECT_EQ(s.Count(0, 0, w, 140, White), 0) << "nothing of the panel in the bottom band";
    EXPECT_EQ(s.Count(0, 200, 40, h - 200, White), 0) << "nothing in the left margin";
}

TEST_F(WebPageViewGlTest, AFailureDrawsItsGreyNoticeAboveTheBundledCopy) {
    HttpResult offline;
    offline.kind = HttpResultKind::Offline;
    offline.error = "Could not resolve host";
    const Shot s = Render(offline, "notice.png");
    const int w = s.width, h = s.height;
    EXPECT_GT(s.Count(60, h - 130, w - 60, h - 60, Grey), 30) << "the notice line first";
    EXPECT_GT(s.Count(60, 160, w - 60, h - 130, Dark), 50) << "the bundled copy below it";
}

}  // namespace
}  // namespace tt::test
