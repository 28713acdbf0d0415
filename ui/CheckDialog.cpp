/*
 * Opens a yes/no dialog by activating its object and giving each button a listener built from the
 * caller's callback.
 */
#include "ui/CheckDialog.h"

#include "platform/data/ComponentRegistry.h"
#include "ui/ScreenCheck.h"

namespace tt {

TT_REGISTER_COMPONENT(CheckDialog);

void CheckDialog::Awake() {
    ScreenCheck::ReportMissing(*this, {{"yesButton", static_cast<bool>(yesButton)}, {"noButton", static_cast<bool>(noButton)}});
}

void CheckDialog::Show(std::function<void()> yesAction, std::function<void()> noAction) {
    gameObject()->SetActive(true);
    Ref<CheckDialog> self = this;
    auto answer = [self](const std::function<void()>& action) {
        return [self, action] {
            // Either callback may be empty. The dialog is tested only after the callback, which
            // might have destroyed it.
            if (action) action();
            if (self) self->Hide();
        };
    };
    if (yesButton) yesButton->onClick.SetListener(answer(yesAction));
    if (noButton) noButton->onClick.SetListener(answer(noAction));
}

void CheckDialog::Hide() { gameObject()->SetActive(false); }

}  // namespace tt
