#pragma once
// The row of target icons of target and boss stages. The icons and their flights come with
// the 2D layer; the count of crossed-out targets is kept here.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace tt {

class BreakTargetNum : public Component {
    TT_COMPONENT(BreakTargetNum)
public:
    /// Targets shown as destroyed.
    int breakedTargetNum = 0;
    /// Slots shown.
    int allTargetNum = 0;

    /// The HUD's entry at a stage start.
    void ShowAndAnimation(std::vector<Ref<GameObject>> remainingTargetList, int newAllTargetNum, bool isAnimePlay);
    /// The result screen's still row.
    void Show(int newBreakedTargetNum, int newAllTargetNum);
    /// Crosses out the next target (the HUD, at each destroyed target).
    void BreakTargetAnimStart();
    /// Crosses out the next target one frame later (the result screen).
    void BreakTarget();
    void Hide();
};

}  // namespace tt
