#pragma once
// The consent dialog over the title: the player reads (or opens) the privacy policy, ticks
// the agreement and presses OK, which closes the dialog and runs `hideAction` (the title
// records the consent there). The page is shown in a text web view made under the dialog
// at each enabling; the previous one is released then, its load cancelled.
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextWebView.h"
#include "platform/ui/Toggle.h"

namespace tt {

class Scene;

class PrivacyPolicyDialog : public Component {
    TT_COMPONENT(PrivacyPolicyDialog)
public:
    /// Margins of the page in screen pixels; the bottom band holds the close button.
    static constexpr int MARGIN_LEFT = 100, MARGIN_TOP = 100, MARGIN_RIGHT = 100, MARGIN_BOTTOM = 300;

    /// Closes the page; its object is active only while the page is shown.
    Ref<Button> HideWebViewButton;
    /// Accepts and closes the dialog; interactable once the agreement is ticked.
    Ref<Button> okButton;
    /// The view of this enabling.
    Ref<TextWebView> webView;
    /// The policy page's address (https). Empty: the bundled copy, no request.
    std::string PrivacyPolicyURL;
    /// Run when the dialog closes; set by the title.
    std::function<void()> hideAction;
    /// The copy of the page that ships with the game, under the assets folder: shown for an
    /// empty address and below the notice of a failed load.
    std::string bundledPage;
    /// "Read the privacy policy".
    Ref<Button> privacyLink;
    /// "I have read and agree".
    Ref<Toggle> agreeToggle;
    /// The dialog that also names the terms of service.
    bool termsOfService = false;

    template <class V>
    void Fields(V& v) {
        v("HideWebViewButton", HideWebViewButton);
        v("okButton", okButton);
        v("PrivacyPolicyURL", PrivacyPolicyURL);
        v("bundledPage", bundledPage);
        v("privacyLink", privacyLink);
        v("agreeToggle", agreeToggle);
        v("termsOfService", termsOfService);
    }

    /// Activates the scene's dialog of the kind asked for with `end` as its close action;
    /// null when the scene has none (scenes built for tests), and the caller decides.
    static PrivacyPolicyDialog* Open(Scene& scene, bool isTermsofService, std::function<void()> end);

    void Awake() override;
    void OnEnable() override;

    /// Shows or hides the page; showing loads the address again.
    void SwitchShowWebView(bool isShow);
    /// The agreement ticked or not: OK follows it.
    void ChangeOKButton(bool ok);
    /// Deactivates the dialog, then runs hideAction.
    void Hide();
    /// Fetches the page once more and logs what came back; a tap while one runs does nothing.
    void OnTapPrivacy();

    /// Whether an HtmlGet is running.
    bool fetching() const { return static_cast<bool>(htmlTask_); }

private:
    FrameTask HtmlGet();
    void MakeWebView();
    std::string ReadBundledPage() const;

    TaskHandle htmlTask_;
};

}  // namespace tt
