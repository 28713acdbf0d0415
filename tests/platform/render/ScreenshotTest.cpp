#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "app/DemoScene.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/render/Texture.h"

namespace tt::test {
namespace {

namespace fs = std::filesystem;

struct RunResult {
    int exitCode = -1;
    std::string output;
};

RunResult Shell(const std::string& command) {
    RunResult r;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return r;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) r.output += buffer;
    int status = pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

bool Have(const char* tool) { return Shell(std::string("command -v ") + tool + " >/dev/null").exitCode == 0; }

/// Share of the pixels in a 9x9 box around `p` that pass `test`.
float Share(const Texture& t, Vec2 p, const std::function<bool(const Color&)>& test) {
    int hit = 0, all = 0;
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx, ++all)
            hit += test(t.GetPixel(static_cast<int>(p.x) + dx, static_cast<int>(p.y) + dy));
    return static_cast<float>(hit) / static_cast<float>(all);
}

class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tt-shot-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        fs::remove_all(dir);
        Screen::Reset();
    }

    /// Draws the demo scene to a screenshot through `launcher` and checks what it shows where
    /// the demo's camera puts the sky, the grass and two blocks.
    void TakeAndCheck(const std::string& launcher) {
        fs::path png = dir / "shot.png";
        // In sanitizer builds the GL driver's never-freed allocations are not the game's leaks.
        RunResult run = Shell(launcher + " env ASAN_OPTIONS=detect_leaks=0 " + TT_DEMO_SHOT_EXE + " " + png.string() + " 30");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        auto shot = Texture::LoadFile(png.string());
        ASSERT_TRUE(shot) << run.output;
        EXPECT_EQ(shot->width * 16, shot->height * 9) << "portrait 9:16";

        // Where the demo's objects should be, from the same camera on the same screen size.
        Screen::SetSize(shot->width, shot->height);
        Scene scene;
        Scene::SetActive(&scene);
        app::DemoLandmarks marks = app::BuildDemoScene(scene);
        Camera* cam = Camera::main();
        ASSERT_TRUE(cam);
        auto at = [&](const Vec3& world) { return Vec2(cam->WorldToScreenPoint(world)); };
        // The top-left corner: the 2D layer's header band covers the middle of the top.
        Vec2 sky(static_cast<float>(shot->width) * 0.015f, static_cast<float>(shot->height) * 0.97f);
        // The overlay's start button (bottom centre of the 1080x1920 canvas), left of its label.
        Vec2 button(static_cast<float>(shot->width) * (340.0f / 1080.0f), static_cast<float>(shot->height) * (435.0f / 1920.0f));

        auto isSky = [](const Color& c) { return c.b > 0.6f && c.b > c.r + 0.1f && c.b >= c.g; };
        auto isGrass = [](const Color& c) { return c.g > c.r + 0.08f && c.g > c.b + 0.08f; };
        auto isBrick = [](const Color& c) { return c.r > c.g + 0.2f && c.r > c.b + 0.2f; };
        auto isSlate = [](const Color& c) { return c.b > c.r + 0.15f && c.b > c.g + 0.05f && c.b < 0.95f; };
        EXPECT_GE(Share(*shot, sky, isSky), 0.9f) << "sky at the top";
        EXPECT_GE(Share(*shot, at(marks.ground), isGrass), 0.9f) << "grass in front of the towers";
        EXPECT_GE(Share(*shot, at(marks.redBlock), isBrick), 0.7f) << "a brick block on the left";
        EXPECT_GE(Share(*shot, at(marks.blueBlock), isSlate), 0.7f) << "a slate block on the right";
        auto isButton = [](const Color& c) { return c.r > 0.8f && c.g > 0.6f && c.b < 0.3f; };
        EXPECT_GE(Share(*shot, button, isButton), 0.9f) << "the 2D layer's button drawn on top";
        Scene::SetActive(nullptr);
    }

    fs::path dir;
};

TEST_F(ScreenshotTest, DemoSceneUnderXvfbShowsSkyGroundAndBlocks) {
    if (!Have("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed (package xvfb; scripts/install-packages.sh installs it)";
    // The test runner sets the offscreen driver when there is no display; Xvfb gives one. A
    // server number of our own keeps parallel test runs from racing for the same one.
    std::string server = std::to_string(200 + ::getpid() % 5000);
    TakeAndCheck("env -u SDL_VIDEODRIVER xvfb-run -a -n " + server + " -s '-screen 0 1080x1920x24'");
}

TEST_F(ScreenshotTest, DemoSceneWithTheOffscreenDriverShowsTheSame) {
    TakeAndCheck("env -u DISPLAY SDL_VIDEODRIVER=offscreen");
}

TEST_F(ScreenshotTest, NoDisplayAndNoHeadlessIsOneClearLineAndExitCodeOne) {
    RunResult run = Shell(std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ") + TT_GAME_EXE +
                    " --frames 5 --data-dir " + (dir / "data").string());
    EXPECT_EQ(run.exitCode, 1) << run.output;
    size_t errors = 0;
    for (size_t at = run.output.find("[error]"); at != std::string::npos; at = run.output.find("[error]", at + 1))
        ++errors;
    EXPECT_EQ(errors, 1u) << run.output;
    EXPECT_NE(run.output.find("no display"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("--headless"), std::string::npos) << "it says what to do instead";
}

TEST_F(ScreenshotTest, AScreenshotNeedsAWindow) {
    RunResult run = Shell(std::string(TT_GAME_EXE) + " --headless --screenshot x.png --data-dir " + (dir / "data").string());
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("--screenshot needs a window"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace tt::test
