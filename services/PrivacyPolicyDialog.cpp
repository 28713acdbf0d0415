/*
 * Runs a consent dialog whose OK button can be used only while the agree toggle is on, with the
 * policy page in a web view. Awake wires the controls; each enabling resets the consent and builds
 * a new hidden view that starts loading at once. Tapping the link shows and reloads that view, and
 * separately fetches the same address just for the log. Hide closes the dialog, then runs the
 * action given to Open.
 */
#include "services/PrivacyPolicyDialog.h"

#include <fstream>
#include <sstream>

#include "platform/analytics/ServicesSettings.h"
#include "platform/core/FrameTask.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/data/Resources.h"
#include "platform/net/HttpAddress.h"
#include "platform/net/HttpClient.h"
#include "platform/net/LogText.h"
#include "platform/ui/RectTransform.h"

namespace tt {

TT_REGISTER_COMPONENT(PrivacyPolicyDialog);

// Returns null when the scene has no dialog of the wanted kind; `end` is then dropped without
// being called.
PrivacyPolicyDialog* PrivacyPolicyDialog::Open(Scene& scene, bool isTermsofService, std::function<void()> end) {
    for (PrivacyPolicyDialog* d : scene.FindObjectsOfType<PrivacyPolicyDialog>(true)) {
        if (d->termsOfService != isTermsofService) continue;
        d->hideAction = std::move(end);
        d->gameObject()->SetActive(true);
        return d;
    }
    return nullptr;
}

void PrivacyPolicyDialog::Awake() {
    if (const auto& url = ServicesSettings::Get().privacyPolicyURL) PrivacyPolicyURL = *url;
    Ref<PrivacyPolicyDialog> self = this;
    if (privacyLink)
        privacyLink->onClick.SetListener([self] {
            if (!self) return;
            self->SwitchShowWebView(true);
            // Checked again, as the dialog may be gone once the view has been switched.
            if (self) self->OnTapPrivacy();
        });
    if (agreeToggle)
        agreeToggle->onValueChanged.SetListener([self](bool isOn) {
            if (self) self->ChangeOKButton(isOn);
        });
    if (okButton)
        okButton->onClick.SetListener([self] {
            if (self) self->Hide();
        });
    if (HideWebViewButton)
        HideWebViewButton->onClick.SetListener([self] {
            if (self) self->SwitchShowWebView(false);
        });
}

void PrivacyPolicyDialog::OnEnable() {
    // Set by hand because the toggle is reset below without notifying, so ChangeOKButton does not
    // run.
    if (okButton) okButton->interactable = false;
    MakeWebView();
    if (HideWebViewButton) HideWebViewButton->gameObject()->SetActive(false);
    if (agreeToggle) agreeToggle->SetIsOn(false, false);
}

void PrivacyPolicyDialog::MakeWebView() {
    Scene* s = scene();
    if (!s) return;
    // The earlier enabling's view goes now: deactivating cancels its load at once, the
    // object itself leaves at the frame's end.
    if (webView) {
        GameObject* old = webView->gameObject();
        old->SetActive(false);
        s->Destroy(old);
    }
    GameObject* go = s->CreateObject("WebView", gameObject());
    go->AddComponent<RectTransform>();
    TextWebView* view = go->AddComponent<TextWebView>();
    webView = view;
    view->Init(false, [](const std::string& url) { log::Info("CallOnLoaded[{}]", HttpAddress::ForLog(url)); });
    view->SetMargins(MARGIN_LEFT, MARGIN_TOP, MARGIN_RIGHT, MARGIN_BOTTOM);
    // Must come before LoadURL: an empty address shows the fallback page straight away, without a
    // request.
    view->SetFallbackPage(ReadBundledPage());
    view->SetVisibility(false);
    view->LoadURL(PrivacyPolicyURL);
}

std::string PrivacyPolicyDialog::ReadBundledPage() const {
    if (bundledPage.empty()) return {};
    const std::string path = Resources::AssetPath(bundledPage);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    if (in) bytes << in.rdbuf();
    // An empty file needs its own test: copying nothing sets the fail flag on `bytes`, not on
    // `in`.
    if (!in || bytes.str().empty()) {
        log::Error("PrivacyPolicyDialog: the bundled page \"{}\" cannot be read", LogEscape(bundledPage));
        return {};
    }
    return bytes.str();
}

void PrivacyPolicyDialog::SwitchShowWebView(bool isShow) {
    if (webView) webView->SetVisibility(isShow);
    if (HideWebViewButton) HideWebViewButton->gameObject()->SetActive(isShow);
    // Loads again on each showing, which cancels the load begun by MakeWebView if it is still
    // running.
    if (isShow && webView) webView->LoadURL(PrivacyPolicyURL);
}

void PrivacyPolicyDialog::ChangeOKButton(bool ok) {
    if (okButton) okButton->interactable = ok;
}

void PrivacyPolicyDialog::Hide() {
    // Deactivated before the action runs; the other way round, a dialog reopened by the action
    // would be hidden again.
    gameObject()->SetActive(false);
    // A copy: the action may show the dialog again and set a new one.
    std::function<void()> action = hideAction;
    if (action) action();
}

void PrivacyPolicyDialog::OnTapPrivacy() {
    // While a task is held, further taps start no second fetch.
    if (htmlTask_) return;
    htmlTask_ = StartTask(HtmlGet());
}

FrameTask PrivacyPolicyDialog::HtmlGet() {
    // Copied, so the request and the log lines after the wait name the same address even if the
    // member changes.
    const std::string url = PrivacyPolicyURL;
    if (url.empty()) {
        log::Info("PrivacyPolicyDialog: no policy address set; the bundled page is shown");
        co_return;
    }
    // Held by the task: deactivating or destroying the dialog ends the task and so cancels
    // the transfer, and nothing is logged later.
    HttpRequest request = HttpClient::Get().Get(url);
    // Capturing `request` by reference works because it lives in the coroutine's frame across the
    // wait.
    co_await WaitUntil{[&request] { return request.done(); }};
    const HttpResult& r = request.result();
    if (r.kind == HttpResultKind::Cancelled) co_return;
    if (r.ok())
        log::Info("PrivacyPolicyDialog: page {}: {}", HttpAddress::ForLog(r.finalUrl.empty() ? url : r.finalUrl),
                  LogExcerpt(r.body));
    else
        log::Error("PrivacyPolicyDialog: fetching {} failed: {}: {}", HttpAddress::ForLog(url),
                   HttpResultKindName(r.kind), LogEscape(r.error));
}

}  // namespace tt
