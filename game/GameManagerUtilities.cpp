// Shared utilities: waits, bounds, the child walk, directions, sounds and the camera shake.
#include <algorithm>

#include "game/BoundsSources.h"
#include "game/GameManager.h"
#include "game/SaveStore.h"
#include "platform/audio/AudioListener.h"

namespace tt {

// Runs as a task, which CancelInvoke does not stop. The action must therefore check for itself
// that the scene and objects it needs are still there.
void GameManager::WaitFunctionFrames(std::function<void()> action, int waitFrames) {
    StartTask(WaitCroutineFrames(std::move(action), static_cast<float>(waitFrames)));
}

void GameManager::WaitFunctionSeconds(std::function<void()> action, float waitSeconds) {
    StartTask(WaitCroutineSeconds(std::move(action), waitSeconds));
}

// The action is taken by value so that the coroutine owns it; a reference would dangle once the
// caller has returned.
FrameTask GameManager::WaitCroutineFrames(std::function<void()> action, float waitFrames) {
    // Counting frames against a float: 1.5 waits two frames, 0 or less none at all.
    for (int count = 0; static_cast<float>(count) < waitFrames; ++count) co_await NextFrame{};
    if (action) action();
}

FrameTask GameManager::WaitCroutineSeconds(std::function<void()> action, float waitSeconds) {
    co_await WaitSeconds{waitSeconds};
    if (action) action();
}

// Gives the middle of the box around all parts, not the mean of their centres: spans 0 to 2 and 4
// to 10 give 5, where the mean would be 4.
Vec3 GameManager::GetCenterPosition(GameObject& target) {
    std::vector<BoundsSources::Box> boxes;
    // Colliders of the whole tree first, then its renderers; inactive objects count too.
    for (const BoundsSources::Collect* collect : {&BoundsSources::colliders, &BoundsSources::renderers}) {
        // A source with no function set is skipped.
        if (!*collect) continue;
        target.ForEachInTree([&](GameObject& go) { (*collect)(go, boxes); });
    }
    if (boxes.empty()) return target.transform.position();
    // Starts from the first box, not from zero, which would pull the world origin into the bounds.
    Vec3 lo = boxes.front().center - boxes.front().size * 0.5f;
    Vec3 hi = boxes.front().center + boxes.front().size * 0.5f;
    for (const BoundsSources::Box& b : boxes) {
        lo = glm::min(lo, b.center - b.size * 0.5f);
        hi = glm::max(hi, b.center + b.size * 0.5f);
    }
    return (lo + hi) * 0.5f;
}

// Appends depth first, each parent before its own children. obj itself is left out, and entries
// already in the list stay.
void GameManager::GetChildren(GameObject& obj, std::vector<Ref<GameObject>>& allChildren) {
    for (const auto& child : obj.children()) {
        allChildren.push_back(child.get());
        GetChildren(*child, allChildren);
    }
}

Vec3 GameManager::GetVecFromDirection(Direction dir) {
    switch (dir) {
        case Direction::Up: return {0, 1, 0};
        case Direction::Down: return {0, -1, 0};
        case Direction::Forward: return {0, 0, 1};
        case Direction::Back: return {0, 0, -1};
        case Direction::Right: return {1, 0, 0};
        case Direction::Left: return {-1, 0, 0};
        // These two name an axis without a sign, so they give the zero vector, which callers must
        // not normalize.
        case Direction::Vertical:
        case Direction::Horizontal: break;
    }
    return {0, 0, 0};
}

// The return value says whether there was a source to play; GetCoinNumEffect relies on it before
// listing a sound.
bool GameManager::PlaySe(AudioSource* audio) {
    if (!audio) return false;
    audio->Play();
    return true;
}

// Acts on the listener, so the switch covers all sounds heard through it without touching single
// sources.
void GameManager::ApplySoundToListener() { AudioListener::SetVolume(isSoundPlay() ? 1.0f : 0.0f); }

// Applied first, then stored as 1 or 0 and flushed at once, so the choice does not wait for a
// later save.
void GameManager::SoundOnOff(bool SoundOn) {
    soundPlayFlg = SoundOn ? 1 : 0;
    ApplySoundToListener();
    Store& store = SaveStore::Get();
    store.SetInt(SAVE_DATA_CHOISED_SE_ON, soundPlayFlg);
    store.Flush();
}

void GameManager::CameraVeryShaking(float shakePower, bool moveFixedPoint) {
    if (!mainCamera) return;
    mainCamera->VeryShaking(shakePower);
    if (moveFixedPoint) {
        // The look target is dropped before the cannon sets its fixed point, so that the camera no
        // longer has an object to look at.
        mainCamera->lookTarget.reset();
        if (cannon) cannon->SetCameraFixedPoint();
    }
}

}  // namespace tt
