/*
 * Offers an amount on a panel and hands the same amount back when the button is pressed. SetReward
 * keeps the amount and the callback in the component, and the press reads them from there, so a
 * second SetReward before a press replaces both.
 */
#include "ui/RewardUI.h"

#include <string>

#include "platform/core/Locale.h"
#include "platform/data/ComponentRegistry.h"
#include "ui/ScreenCheck.h"

namespace tt {

TT_REGISTER_COMPONENT(RewardUI);

void RewardUI::Awake() {
    ScreenCheck::ReportMissing(*this, {{"getButton", static_cast<bool>(getButton)},
                                       {"videoButton", static_cast<bool>(videoButton)},
                                       {"rewardText", static_cast<bool>(rewardText)},
                                       {"rateNumber", static_cast<bool>(rateNumber)}});
}

void RewardUI::SetReward(int newReward, std::function<void(int)> end) {
    reward = newReward;
    onEnd = std::move(end);
    gameObject()->SetActive(true);
    Ref<RewardUI> self = this;
    if (getButton)
        getButton->onClick.SetListener([self] {
            if (!self) return;
            // Hidden first, so the panel is already inactive while the callback runs.
            self->gameObject()->SetActive(false);
            if (self->onEnd) self->onEnd(self->reward);
        });
    if (videoButton) videoButton->interactable = false;
    // Only the digits change, so the text keeps its wording and has digits to replace on the next
    // call.
    if (rewardText) rewardText->text = Locale::ReplaceDigitRuns(rewardText->text, std::to_string(reward));
    if (rateNumber) rateNumber->text = std::to_string(rate);
}

}  // namespace tt
