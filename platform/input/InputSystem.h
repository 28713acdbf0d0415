#pragma once
// Updates the input snapshot at the start of each frame of the active scene.
#include "platform/core/Scene.h"

namespace tt {

class InputSystem : public SceneSystem {
public:
    static constexpr int ORDER = -1000;
    explicit InputSystem(Scene& scene) : scene_(scene) {}
    void BeginFrame() override;

private:
    Scene& scene_;
};

}  // namespace tt
