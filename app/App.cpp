#include "app/App.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "game/BoundsSources.h"
#include "game/PlatformCalls.h"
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
#include "ui/UIManager.h"
#include "platform/scene/SceneManager.h"

#ifndef TT_DEFAULT_ASSET_DIR
#define TT_DEFAULT_ASSET_DIR "assets"
#endif

namespace tt::app {
namespace {

constexpr float FIXED_FRAME = 1.0f / 60.0f;
constexpr int SCREENSHOT_FRAMES = 60;
constexpr int HEADLESS_FRAMES = 600;
constexpr const char* START_SCENE = "Start";
/// Seconds the window's splash shows the game's name.
constexpr float SPLASH_SECONDS = 1.0f;
/// Main-scene load work per frame: whole units headless (runs repeat exactly), a time budget
/// in a window.
constexpr int HEADLESS_LOAD_UNITS = 4;
constexpr double WINDOW_LOAD_MS = 4.0;

/// The process-wide services of one run, up for its whole length and down in reverse order:
/// the store, sound, analytics and the network, and what the app does when sent to the
/// background (hold the sounds, flush the store).
class RunServices {
public:
    RunServices(const Options& options, const std::string& dataDir, const std::string& assetDir) {
        SaveStore::Open(dataDir);
        BoundsSources::CollectFromPlatform();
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
        BoundsSources::colliders = nullptr;
        BoundsSources::renderers = nullptr;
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

/// The scenes of one run: the start scene, which loads the main scene behind its gauge. Every
/// scene ends with this object, while the run's services still stand.
class SceneLoop {
public:
    explicit SceneLoop(FrameDriver* driver) : driver_(driver) {}
    ~SceneLoop() { SceneManager::Get().Reset(); }
    SceneLoop(const SceneLoop&) = delete;
    SceneLoop& operator=(const SceneLoop&) = delete;

    /// Loads the start scene at once; false (logged) when it cannot be loaded.
    bool Begin() {
        if (SceneManager::Get().LoadScene(START_SCENE)) return true;
        failed_ = true;
        return false;
    }

    /// One frame of the running scene and of the load behind it. False once the run is over:
    /// the driver has ended it, or a scene failed to load.
    bool Frame(float delta) {
        SceneManager& scenes = SceneManager::Get();
        Scene* running = scenes.activeScene();
        if (!running) return false;
        running->System<InputSystem>();  // a newly switched-to scene takes input from its first frame
        if (driver_ && !driver_->BeforeFrame(*running)) {
            driverEnded_ = true;
            return false;
        }
        RunServices::BeforeFrame();
        scenes.Frame(delta);
        ++frames_;
        if (scenes.loadFailed()) {
            failed_ = true;
            return false;
        }
        if (driver_ && scenes.activeScene()) driver_->AfterFrame(*scenes.activeScene());
        return true;
    }

    int frames() const { return frames_; }
    double gameTime() const {
        Scene* running = SceneManager::Get().activeScene();
        return running ? running->time().time : 0.0;
    }
    int ExitCode() const {
        if (failed_) return EXIT_RUNTIME_FAILURE;
        return driverEnded_ ? driver_->ExitCode() : EXIT_DONE;
    }

private:
    FrameDriver* driver_;
    int frames_ = 0;
    bool failed_ = false;
    bool driverEnded_ = false;
};

/// The window's splash: the start scene shows the game's name until this says it is over.
/// Its clock is the loop's own, so a screenshot run sees the same frames every time.
class WindowSplash {
public:
    WindowSplash() {
        PlatformCalls::SetSplash([this] { startedAt_ = clock_; }, [this] { return clock_ - startedAt_ >= SPLASH_SECONDS; });
    }
    ~WindowSplash() { PlatformCalls::SetSplash({}, {}); }
    WindowSplash(const WindowSplash&) = delete;
    WindowSplash& operator=(const WindowSplash&) = delete;
    void Advance(float seconds) { clock_ += seconds; }

private:
    float clock_ = 0.0f;
    float startedAt_ = 0.0f;
};

int RunHeadless(const Options& options, FrameDriver* driver) {
    Screen::Reset();
    SceneManager::Get().SetUnitBudget(HEADLESS_LOAD_UNITS);
    // With a driver the run lasts until it is done, unless a frame count caps it.
    int frames = options.frames >= 0 ? options.frames : (driver ? -1 : HEADLESS_FRAMES);
    SceneLoop loop(driver);
    if (!loop.Begin()) return EXIT_RUNTIME_FAILURE;
    while (frames < 0 || loop.frames() < frames)
        if (!loop.Frame(FIXED_FRAME)) break;
    log::Info("headless run: {} frames, {:.2f} s of game time", loop.frames(), loop.gameTime());
    return loop.ExitCode();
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

int RunWindowed(const Options& options, FrameDriver* driver) {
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
    SceneManager::Get().SetUnitBudget(HEADLESS_LOAD_UNITS);
    if (!screenshot) SceneManager::Get().SetTimeBudget(WINDOW_LOAD_MS);
    int result = EXIT_DONE;
    {
        WindowSplash splash;
        SceneLoop loop(driver);
        if (!loop.Begin()) return EXIT_RUNTIME_FAILURE;
        auto last = std::chrono::steady_clock::now();
        bool running = true;
        for (int i = 0; running && (frames < 0 || i < frames); ++i) {
            if (!window->PollEvents()) break;
            auto now = std::chrono::steady_clock::now();
            float real = std::chrono::duration<float>(now - last).count();
            last = now;
            // A picture is a pure function of its frame count: fixed steps, not the wall clock.
            const float delta = screenshot || i == 0 ? FIXED_FRAME : real;
            splash.Advance(delta);
            running = loop.Frame(delta);
            if (running && screenshot && i == frames - 1) {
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
        if (Scene* shown = SceneManager::Get().activeScene()) {
            RenderStats stats = shown->System<RenderSystem>().lastStats();
            log::Info("window run: {} frames, {:.0f} frames/s over the last second, {} draw calls in the last one",
                      loop.frames(), shown->System<RenderSystem>().frameRate().framesPerSecond(), stats.drawCalls);
        }
        if (result == EXIT_DONE) result = loop.ExitCode();
    }
    return result;
}

}  // namespace

int Run(const Options& options, FrameDriver* driver) {
    std::string dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
    if (dataDir.empty() || !EnsureFolder(dataDir)) {
        log::Error("no data folder to write to; give one with --data-dir");
        return EXIT_RUNTIME_FAILURE;
    }
    log::OpenFile(dataDir);
    UIManager::showDebugToolsAtStart = options.debugUi;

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
    int code = EXIT_DONE;
    {
        RunServices services(options, dataDir, assetDir);
        code = options.headless ? RunHeadless(options, driver) : RunWindowed(options, driver);
    }
    // Templates go while the object table they registered in still stands.
    Resources::UnloadAll();
    return code;
}

}  // namespace tt::app
