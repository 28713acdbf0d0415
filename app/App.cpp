#include "app/App.h"

#include <chrono>
#include <cstdio>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/data/ProjectSettings.h"

#ifndef TT_DEFAULT_ASSET_DIR
#define TT_DEFAULT_ASSET_DIR "assets"
#endif

namespace tt::app {
namespace {

constexpr float HEADLESS_FRAME = 1.0f / 60.0f;

int RunHeadless(const Options& options) {
    Scene scene("Headless");
    int frames = options.frames >= 0 ? options.frames : 600;
    for (int i = 0; i < frames; ++i) scene.Frame(HEADLESS_FRAME);
    log::Info("headless run: {} frames, {:.2f} s of game time", frames, scene.time().time);
    return EXIT_DONE;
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
    ProjectSettings::Get().Load(assetDir + "/ProjectSettings.json");
    log::Info("Tumbletown starting: data {}, assets {}, seed {}", dataDir, assetDir, seed);

    if (options.headless) return RunHeadless(options);
    log::Error("no window backend in this build; run with --headless");
    return EXIT_RUNTIME_FAILURE;
}

}  // namespace tt::app
