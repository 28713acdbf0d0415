#include "city/City.h"

#include "platform/core/Log.h"
#include "platform/data/ComponentRegistry.h"

namespace tt {

TT_REGISTER_COMPONENT(City);

void City::Awake() {
    allBlockNum = 0;
    breakedBlockNum = 0;
}

void City::Start() {
    // The UFO stays hidden until the game flow brings it in.
    if (ufo_Space) ufo_Space->SetActive(false);
}

float City::remainingRatio() const {
    if (allBlockNum <= 0) return 0.0f;
    return 1.0f - static_cast<float>(breakedBlockNum) / static_cast<float>(allBlockNum);
}

std::vector<Ref<GameObject>> City::targetTransList() const {
    std::vector<Ref<GameObject>> alive;
    for (const Ref<GameObject>& target : targetBlocks)
        if (target) alive.push_back(target);
    return alive;
}

void City::InitMainGame(float /*animDuration*/) { log::Info("InitMainGame"); }

void City::AppearUFO() {
    if (ufo_Space) ufo_Space->SetActive(true);
}

void City::DeleteBreakingBlock(std::function<void()> end) { StartTask(DeleteBreakingBlockCroutine(std::move(end))); }

FrameTask City::DeleteBreakingBlockCroutine(std::function<void()> end) {
    co_await NextFrame{};
    if (end) end();
}

void City::SetTargetNum(int allTargets, int remainingTargets) {
    allTargetNum_ = allTargets;
    remainingTargetNum_ = remainingTargets;
}

void City::OnTargetBroken() {
    --remainingTargetNum_;
    if (breakTarget) breakTarget();
}

}  // namespace tt
