/*
 * Chains two frame tasks: the first waits out the splash, reveals the loading indicator and starts
 * the second, which polls the background scene load once a frame and passes its progress to the
 * gauge.
 */
#include "game/StartSceneManager.h"

#include <algorithm>

#include "game/PlatformCalls.h"
#include "platform/core/Log.h"
#include "platform/data/ComponentRegistry.h"

namespace tt {

TT_REGISTER_COMPONENT(StartSceneManager);

// A progress of 0.45 gives 0.5; values above 0.9 stay at 1.
float StartSceneManager::GaugeValue(float progress) { return std::clamp(progress / 0.9f, 0.0f, 1.0f); }

void StartSceneManager::Start() { StartTask(WaitSplashImage()); }

FrameTask StartSceneManager::WaitSplashImage() {
    PlatformCalls::StartSplash();
    while (!PlatformCalls::SplashFinished()) co_await NextFrame{};
    if (loading) loading->SetActive(true);
    StartTask(GameStartCroutine());
}

FrameTask StartSceneManager::GameStartCroutine() {
    async = SceneManager::Get().LoadSceneAsync(MAIN_SCENE);
    // The switch to the loaded scene ends this scene, and this task with it.
    while (!async->isDone()) {
        gaugeValue_ = GaugeValue(async->progress());
        if (loadingGauge) loadingGauge->SetValue(gaugeValue_);
        co_await NextFrame{};
    }
    if (async->failed()) log::Error("the scene {} could not be loaded", MAIN_SCENE);
}

}  // namespace tt
