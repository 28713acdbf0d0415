#pragma once
// The login reward panel: the coins waiting after an absence, collected with one press.
#include <functional>

#include "platform/core/Component.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace tt {

class RewardUI : public Component {
    TT_COMPONENT(RewardUI)
public:
    Ref<Button> getButton;
    /// Never interactable in this game.
    Ref<Button> videoButton;
    /// Its one run of digits shows the reward.
    Ref<Text> rewardText;
    Ref<Text> rateNumber;
    int32_t rate = 2;
    int32_t reward = 0;
    std::function<void(int)> onEnd;

    template <class V>
    void Fields(V& v) {
        v("getButton", getButton);
        v("videoButton", videoButton);
        v("rewardText", rewardText);
        v("rateNumber", rateNumber);
        v("rate", rate);
    }

    void Awake() override;
    /// Opens the panel offering `newReward`; collecting closes it, then runs `end`.
    void SetReward(int newReward, std::function<void(int)> end);
};

}  // namespace tt
