#pragma once
// A yes/no dialog. Each answer runs its callback while the dialog is still up, then closes it.
#include <functional>

#include "platform/core/Component.h"
#include "platform/ui/Button.h"

namespace tt {

class CheckDialog : public Component {
    TT_COMPONENT(CheckDialog)
public:
    Ref<Button> yesButton;
    Ref<Button> noButton;

    template <class V>
    void Fields(V& v) {
        v("yesButton", yesButton);
        v("noButton", noButton);
    }

    void Awake() override;

    /// Opens the dialog; the buttons' handlers are replaced by these answers.
    void Show(std::function<void()> yesAction, std::function<void()> noAction);
    void Hide();
};

}  // namespace tt
