#pragma once
// The title screen. The balance label, the tap hint and the login reward come with the 2D
// layer; the entry calls the game controller makes and the privacy dialog's close slot are
// here.
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "ui/ChoisedFireUI.h"

namespace tt {

class TitleUI : public Component {
    TT_COMPONENT(TitleUI)
public:
    Ref<ChoisedFireUI> choisedFireUI;

    /// The close slot of the consent dialog on show; empty while none is.
    std::function<void()> privacyPolicyHideAction;
    /// Which dialog is on show: with terms of service, or the privacy policy alone.
    bool privacyPolicyWithTerms = false;

    template <class V>
    void Fields(V& v) {
        v("choisedFireUI", choisedFireUI);
    }

    void Show();
    /// The login reward check.
    void ShowRewardUI();
    /// Opens a consent dialog whose closing runs `end`.
    void ShowPrivacyPolicyDialog(bool isTermsofService, std::function<void()> end);
    /// The open consent dialog was accepted and closed.
    void ClosePrivacyPolicyDialog();
    /// The tap on the title that opens the fire-type selection.
    void OnPanelClick();

private:
    void Initialize();
};

}  // namespace tt
