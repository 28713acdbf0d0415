#include "ui/TitleUI.h"

#include "platform/core/Log.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/analytics/Analytics.h"
#include "ui/ChoisedFireUI.h"

namespace tt {

TT_REGISTER_COMPONENT(TitleUI);

void TitleUI::Show() {
    log::Info("TitleUI.Show()");
    gameObject()->SetActive(true);
    Initialize();
}

void TitleUI::Initialize() { log::Info("TitleUI.Initialize()"); }

// The reward panel comes with the title's widgets.
void TitleUI::ShowRewardUI() {}

void TitleUI::ShowPrivacyPolicyDialog(bool isTermsofService, std::function<void()> end) {
    privacyPolicyWithTerms = isTermsofService;
    privacyPolicyHideAction = std::move(end);
}

void TitleUI::ClosePrivacyPolicyDialog() {
    std::function<void()> end = std::move(privacyPolicyHideAction);
    privacyPolicyHideAction = nullptr;
    if (end) end();
}

void TitleUI::OnPanelClick() {
    Analytics::Get().GameStart();
    Analytics::Get().LevelStart("stage");
    if (choisedFireUI) choisedFireUI->Show({});
}

}  // namespace tt
