#pragma once
// The start scene: waits for the splash, then shows the loading indicator and loads the main
// scene in the background while the gauge follows the load.
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/FrameTask.h"
#include "platform/core/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Slider.h"

namespace tt {

class StartSceneManager : public Component {
    TT_COMPONENT(StartSceneManager)
public:
    static constexpr const char* MAIN_SCENE = "MainGame";

    /// The running load of the main scene.
    std::shared_ptr<SceneLoadOperation> async;
    /// Loading indicator, inactive until the splash has finished.
    Ref<GameObject> loading;
    /// Progress gauge, 0 to 1.
    Ref<Slider> loadingGauge;

    template <class V>
    void Fields(V& v) {
        v("loading", loading);
        v("loadingGauge", loadingGauge);
    }

    void Start() override;

    /// The gauge for a load progress: the load reports up to 0.9 while it reads the scene, so
    /// 0.9 is a full gauge.
    static float GaugeValue(float progress);
    /// The value last given to the gauge (kept when the scene has no slider).
    float gaugeValue() const { return gaugeValue_; }

private:
    FrameTask WaitSplashImage();
    FrameTask GameStartCroutine();

    float gaugeValue_ = 0.0f;
};

}  // namespace tt
