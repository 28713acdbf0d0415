#include "app/App.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/DemoScene.h"
#include "game/SaveStore.h"
#include "platform/analytics/Analytics.h"
#include "platform/analytics/ServicesSettings.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/data/ProjectSettings.h"
#include "platform/data/Resources.h"
#include "platform/input/AppEvents.h"
#include "platform/input/InputSystem.h"
#include "platform/net/CurlHttpClient.h"
#include "platform/net/HttpClient.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"

#ifndef TT_DEFAULT_ASSET_DIR
#define TT_DEFAULT_ASSET_DIR "assets"
#endif

namespace tt::app {
namespace {

constexpr float FIXED_FRAME = 1.0f / 60.0f;
constexpr int SCREENSHOT_FRAMES = 60;

/// The process-wide services of one run, up for its whole length and down in reverse order:
/// the store, sound, analytics and the network, and what the app does when sent to the
/// background (hold the sounds, flush the store).
class RunServices {
public:
    RunServices(const Options& options, const std::string& dataDir, const std::string& assetDir) {
        SaveStore::Open(dataDir);
        AudioClip::SetAssetRoot(assetDir);
        if (options.headless) AudioSystem::SetBackendFactory(&NullAudioBackend::Make);

        bool interactive = !options.headless && options.screenshot.empty();
        ServicesSettings services = ServicesSettings::Load(dataDir, interactive);
        ServicesSettings::Set(services);
        Analytics::Get().Start({dataDir, services.analytics && !options.noAnalytics, options.headless});
        if (services.network) {
            CurlHttpClient::GlobalInit();
            HttpClient::Set(std::make_unique<CurlHttpClient>(
                CurlHttpClient::Config{services.allowPlainHttpLoopback}));
        }

        pauseListener_ = AppEvents::OnPause([] {
            if (Scene* scene = Scene::Active())
                if (AudioSystem* audio = scene->FindSystem<AudioSystem>()) audio->Pause();
            SaveStore::Get().Flush();  // a phone may end a backgrounded app without a word
        });
        resumeListener_ = AppEvents::OnResume([] {
            if (Scene* scene = Scene::Active())
                if (AudioSystem* audio = scene->FindSystem<AudioSystem>()) audio->Resume();
        });
    }

    ~RunServices() {
        AppEvents::Remove(pauseListener_);
        AppEvents::Remove(resumeListener_);
        HttpClient::Set(nullptr);
        Analytics::Get().Stop();
        SaveStore::Get().Flush();
        SaveStore::Close();
        AudioSystem::SetBackendFactory({});
    }

    RunServices(const RunServices&) = delete;
    RunServices& operator=(const RunServices&) = delete;

    /// Work of the frame that comes before the scene's own (network replies).
    static void BeforeFrame() { HttpClient::Get().Poll(); }

private:
    int pauseListener_ = 0;
    int resumeListener_ = 0;
};

int RunHeadless(const Options& options) {
    Screen::Reset();
    Scene scene("Headless");
    scene.System<InputSystem>();
    BuildDemoScene(scene);
    int frames = options.frames >= 0 ? options.frames : 600;
    for (int i = 0; i < frames; ++i) {
        RunServices::BeforeFrame();
        scene.Frame(FIXED_FRAME);
    }
    log::Info("headless run: {} frames, {:.2f} s of game time", frames, scene.time().time);
    return EXIT_DONE;
}

bool HasDisplay() {
#if defined(__linux__) && !defined(__ANDROID__)
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER");
#else
    return true;
#endif
}

bool WantsGles() {
    const char* v = std::getenv("TT_GLES");
    return v && *v == '1';
}

/// Restores the null renderer when the window path ends, whichever way it ends.
struct BackendScope {
    explicit BackendScope(RenderBackend* b) { RenderSystem::SetBackend(b); }
    ~BackendScope() { RenderSystem::SetBackend(nullptr); }
    BackendScope(const BackendScope&) = delete;
    BackendScope& operator=(const BackendScope&) = delete;
};

int RunWindowed(const Options& options) {
    if (!HasDisplay()) {
        log::Error("no display to open a window on (DISPLAY is not set): run with --headless, under "
                   "xvfb-run, or with SDL_VIDEODRIVER=offscreen");
        return EXIT_RUNTIME_FAILURE;
    }
    WindowOptions wo;
    wo.gles = WantsGles();
    std::unique_ptr<Window> window = Window::Create(wo);
    if (!window) return EXIT_RUNTIME_FAILURE;
    std::unique_ptr<GLRenderer> renderer = GLRenderer::Create(wo.gles);
    if (!renderer) return EXIT_RUNTIME_FAILURE;
    log::Info("renderer: {} ({} video, {}x{} pixels)", renderer->description(), window->videoDriver(),
              Screen::width(), Screen::height());
    BackendScope backend(renderer.get());

    bool screenshot = !options.screenshot.empty();
    int frames = options.frames >= 0 ? options.frames : (screenshot ? SCREENSHOT_FRAMES : -1);
    if (screenshot) frames = std::max(frames, 1);
    int result = EXIT_DONE;
    {
        Scene scene("Demo");
        scene.System<InputSystem>();
        BuildDemoScene(scene);
        auto last = std::chrono::steady_clock::now();
        int drawn = 0;
        for (int i = 0; frames < 0 || i < frames; ++i) {
            if (!window->PollEvents()) break;
            auto now = std::chrono::steady_clock::now();
            float real = std::chrono::duration<float>(now - last).count();
            last = now;
            // A picture is a pure function of its frame count: fixed steps, not the wall clock.
            RunServices::BeforeFrame();
            scene.Frame(screenshot || i == 0 ? FIXED_FRAME : real);
            ++drawn;
            if (screenshot && i == frames - 1) {
                std::shared_ptr<Texture> shot = renderer->ReadPixels(Screen::width(), Screen::height());
                if (!shot->SavePng(options.screenshot)) {
                    result = EXIT_RUNTIME_FAILURE;
                    break;
                }
                log::Info("screenshot {} ({}x{}) after {} frames", options.screenshot, shot->width, shot->height,
                          frames);
            }
            window->SwapBuffers();
            // Minimised: nothing is drawn and vsync no longer paces the loop.
            if (!Screen::visible()) std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        RenderStats stats = scene.System<RenderSystem>().lastStats();
        log::Info("window run: {} frames, {:.0f} frames/s over the last second, {} draw calls in the last one",
                  drawn, scene.System<RenderSystem>().frameRate().framesPerSecond(), stats.drawCalls);
    }
    return result;
}

}  // namespace

int Run(const Options& options) {
    std::string dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
    if (dataDir.empty() || !EnsureFolder(dataDir)) {
        log::Error("no data folder to write to; give one with --data-dir");
        return EXIT_RUNTIME_FAILURE;
    }
    log::OpenFile(dataDir);

    uint64_t seed = options.seedGiven
                        ? options.seed
                        : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    Random::Seed(seed);

    std::string assetDir = options.assetDir.empty() ? TT_DEFAULT_ASSET_DIR : options.assetDir;
    Resources::SetRoot(assetDir);
    ProjectSettings::Get().Load(assetDir + "/ProjectSettings.json");
    log::Info("Tumbletown starting: data {}, assets {}, seed {}", dataDir, assetDir, seed);

    if (options.headless && !options.screenshot.empty()) {
        log::Error("--screenshot needs a window; drop --headless (xvfb-run gives one without a screen)");
        return EXIT_USAGE;
    }
    RunServices services(options, dataDir, assetDir);
    return options.headless ? RunHeadless(options) : RunWindowed(options);
}

}  // namespace tt::app
