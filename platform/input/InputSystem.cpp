#include "platform/input/InputSystem.h"

#include "platform/input/Input.h"

namespace tt {

void InputSystem::BeginFrame() {
    // Input is process-wide; a second scene stepped in the same frame must not take it twice.
    if (Scene::Active() == &scene_) Input::Update();
}

}  // namespace tt
