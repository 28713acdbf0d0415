#include "ui/BreakTargetNum.h"

#include "game/GameManager.h"
#include "platform/data/ComponentRegistry.h"

namespace tt {

TT_REGISTER_COMPONENT(BreakTargetNum);

void BreakTargetNum::ShowAndAnimation(std::vector<Ref<GameObject>> remainingTargetList, int newAllTargetNum,
                                      bool /*isAnimePlay*/) {
    allTargetNum = newAllTargetNum;
    breakedTargetNum = newAllTargetNum - static_cast<int>(remainingTargetList.size());
    gameObject()->SetActive(true);
}

void BreakTargetNum::Show(int newBreakedTargetNum, int newAllTargetNum) {
    breakedTargetNum = newBreakedTargetNum;
    allTargetNum = newAllTargetNum;
    gameObject()->SetActive(true);
}

void BreakTargetNum::BreakTargetAnimStart() {
    if (breakedTargetNum < allTargetNum) ++breakedTargetNum;
}

void BreakTargetNum::BreakTarget() {
    if (breakedTargetNum >= allTargetNum) return;
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    Ref<BreakTargetNum> self = this;
    gm->StartTask(GameManager::WaitCroutineFrames(
        [self] {
            if (self) ++self->breakedTargetNum;
        },
        1.0f));
}

void BreakTargetNum::Hide() { gameObject()->SetActive(false); }

}  // namespace tt
