/*
 * Drives the two shipped privacy dialogs against a scripted HTTP client, so no test needs a
 * network. The fixture instantiates both prefabs and scripts an answer for the policy address; a
 * test may replace either before Open enables a dialog and its page starts loading. Answers arrive
 * only when Frame polls the client, which lets a test stop between a request and its result.
 * Results are judged by the requests sent, the state of the dialog and its web view, and the
 * captured log lines. A last test reads the bundled pages straight from the assets.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "../platform/ui/UiTestScene.h"
#include "platform/analytics/ServicesSettings.h"
#include "platform/core/Log.h"
#include "platform/data/Resources.h"
#include "platform/net/ScriptedHttpClient.h"
#include "platform/ui/Toggle.h"
#include "services/PrivacyPolicyDialog.h"

namespace tt::test {
namespace {

using log::Level;
using log::ScopedLogCapture;

const std::string URL = "https://policy.example/privacy";

HttpResult Page(std::string body, std::string finalUrl = {}) {
    HttpResult r;
    r.kind = HttpResultKind::Ok;
    r.status = 200;
    r.contentType = "text/html";
    r.body = std::move(body);
    r.finalUrl = std::move(finalUrl);
    return r;
}

HttpResult Failure(HttpResultKind kind, long status, std::string error) {
    HttpResult r;
    r.kind = kind;
    r.status = status;
    r.error = std::move(error);
    return r;
}

/// Both shipped dialogs under a canvas, on a scripted network, the policy address set to URL
/// unless a test changes it before opening.
class PrivacyPolicyDialogTest : public ::testing::Test {
protected:
    PrivacyPolicyDialogTest() {
        Resources::SetRoot(std::string(TT_TEST_DATA_DIR) + "/../../assets");
        auto owned = std::make_unique<ScriptedHttpClient>();
        // The raw pointer is taken before ownership moves to HttpClient; it serves to script
        // answers and inspect requests until the destructor unsets the client.
        client = owned.get();
        HttpClient::Set(std::move(owned));
        for (const char* path : {"Prefabs/UI/PrivacyPolicyDialog", "Prefabs/UI/PrivacyPolicyAndTermsDialog"}) {
            GameObject* tpl = Resources::Load(path);
            EXPECT_NE(tpl, nullptr) << path;
            if (tpl) ui.scene.Instantiate(*tpl, ui.root);
        }
        // The dialogs start inactive, so the search has to include inactive objects. The one with
        // a termsOfService part is the terms dialog, whatever order the search returns them in.
        for (PrivacyPolicyDialog* d : ui.scene.FindObjectsOfType<PrivacyPolicyDialog>(true))
            (d->termsOfService ? terms : privacy) = d;
        privacy->PrivacyPolicyURL = URL;
        terms->PrivacyPolicyURL = URL;
        client->Script(URL, Page("<h1>Publisher policy</h1><p>Remote text.</p>"));
    }
    ~PrivacyPolicyDialogTest() override {
        HttpClient::Set(nullptr);
        // The settings are static and would outlast this fixture, so an address override set by
        // one test has to be cleared before the next.
        ServicesSettings::Set({});
        Resources::UnloadAll();
    }

    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            // Polling comes before the UI frame, so an answer due now has been delivered by the
            // time the frame runs.
            HttpClient::Get().Poll();
            ui.Frame();
        }
    }
    /// A tap on the centre of `go`, through the event system.
    void TapOn(const GameObject& go) {
        ui.Tap(UiTestScene::CentreOf(go));
        Frame();
    }
    PrivacyPolicyDialog& Open(bool withTerms = false) {
        // The callback notes whether the dialog was still active when it ran, which tells closing
        // first from calling first. It reads withTermsOpened when the dialog hides, not now, so
        // setting that member after Open returns is early enough.
        PrivacyPolicyDialog* d = PrivacyPolicyDialog::Open(ui.scene, withTerms, [this] {
            ++hides;
            activeAtHide = (withTermsOpened ? terms : privacy)->gameObject()->activeSelf();
        });
        withTermsOpened = withTerms;
        EXPECT_NE(d, nullptr);
        return *d;
    }
    GameObject& Part(PrivacyPolicyDialog& d, const std::string& path) {
        return d.transform().Find(path)->gameObject();
    }

    UiTestScene ui;
    ScriptedHttpClient* client = nullptr;
    PrivacyPolicyDialog* privacy = nullptr;
    PrivacyPolicyDialog* terms = nullptr;
    int hides = 0;
    // Starts true so that a check for false can pass only if the hide callback really ran and
    // found the dialog down.
    bool activeAtHide = true;
    bool withTermsOpened = false;
};

TEST_F(PrivacyPolicyDialogTest, OpeningShowsTheDialogWithOkLockedAndThePageLoadingHidden) {
    ASSERT_NE(privacy, nullptr);
    ASSERT_NE(terms, nullptr);
    EXPECT_FALSE(privacy->gameObject()->activeSelf());
    PrivacyPolicyDialog& d = Open();
    EXPECT_TRUE(d.gameObject()->activeSelf());
    EXPECT_FALSE(terms->gameObject()->activeSelf()) << "only the dialog asked for";
    EXPECT_FALSE(d.okButton->interactable);
    EXPECT_FALSE(d.HideWebViewButton->gameObject()->activeSelf());
    EXPECT_FALSE(d.agreeToggle->isOn);
    ASSERT_TRUE(d.webView);
    EXPECT_EQ(d.webView->gameObject()->parent(), d.gameObject()) << "the page closes with its dialog";
    EXPECT_FALSE(d.webView->visible());
    // Checked before any Frame: the request goes out during Open itself, and only its answer waits
    // for a poll.
    ASSERT_EQ(client->sent().size(), 1u) << "one load at the enabling";
    EXPECT_EQ(client->sent()[0].url, URL);
    Frame();
    EXPECT_EQ(d.webView->state(), TextWebView::State::Loaded);
    EXPECT_EQ(d.webView->page().PlainText(), "Publisher policy\nRemote text.");
    // Asking with terms has to return the other dialog, the one that has the termsOfService part.
    EXPECT_EQ(Open(true).termsOfService, true);
}

TEST_F(PrivacyPolicyDialogTest, TheAgreementGatesOkAndOkClosesBeforeTheHideAction) {
    PrivacyPolicyDialog& d = Open();
    Frame();
    // A real tap rather than a direct call, so the lock itself is what keeps the hide count at 0.
    TapOn(*d.okButton->gameObject());
    EXPECT_EQ(hides, 0) << "OK is locked until the agreement is ticked";
    TapOn(*d.agreeToggle->gameObject());
    EXPECT_TRUE(d.agreeToggle->isOn);
    EXPECT_TRUE(d.okButton->interactable);
    TapOn(*d.agreeToggle->gameObject());
    EXPECT_FALSE(d.okButton->interactable) << "unticking locks it again";
    TapOn(*d.agreeToggle->gameObject());
    TapOn(*d.okButton->gameObject());
    EXPECT_EQ(hides, 1);
    EXPECT_FALSE(activeAtHide) << "the dialog is down before the consent is recorded";
    EXPECT_FALSE(d.gameObject()->activeSelf());
}

TEST_F(PrivacyPolicyDialogTest, TheDimmerTakesEveryTouchOutsideThePanel) {
    PrivacyPolicyDialog& d = Open();
    Frame();
    // Two points near opposite corners and one near the middle of an edge: a touch there has to
    // land on Dim and not fall through to what lies under the dialog.
    for (Vec2 p : {Vec2(20, 20), Vec2(1060, 1900), Vec2(540, 1880)}) {
        GameObject* hit = ui.ui().Raycast(p);
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit, &Part(d, "Dim")) << hit->name;
    }
}

TEST_F(PrivacyPolicyDialogTest, TheLinkShowsThePageAndCloseHidesIt) {
    PrivacyPolicyDialog& d = Open();
    Frame();
    TapOn(Part(d, "Panel/PrivacyLink"));
    EXPECT_TRUE(d.webView->visible());
    EXPECT_TRUE(d.HideWebViewButton->gameObject()->activeSelf());
    // The enabling's load, the view's second load, and the logged fetch.
    EXPECT_EQ(client->sent().size(), 3u);
    Frame();
    EXPECT_EQ(ui.ui().Raycast({540, 960}), d.webView->gameObject()) << "the page takes the touches over the panel";
    EXPECT_EQ(ui.ui().Raycast(UiTestScene::CentreOf(*d.HideWebViewButton->gameObject())),
              d.HideWebViewButton->gameObject())
        << "the close button sits in the band below the page";
    TapOn(*d.HideWebViewButton->gameObject());
    EXPECT_FALSE(d.webView->visible());
    EXPECT_FALSE(d.HideWebViewButton->gameObject()->activeSelf());
}

TEST_F(PrivacyPolicyDialogTest, ReenablingMakesOneViewAndCancelsTheOldLoad) {
    // Ten polls of delay keep the first load pending, so there is something to cancel when the
    // dialog is closed.
    client->Script(URL, Page("<p>slow</p>"), 10);
    PrivacyPolicyDialog& d = Open();
    Ref<TextWebView> first = d.webView;
    // Ticked before closing, so that the reopened dialog proves it clears the agreement instead of
    // merely starting without one.
    d.agreeToggle->SetIsOn(true);
    d.gameObject()->SetActive(false);
    EXPECT_TRUE(client->sent()[0].cancelled) << "the closed dialog's load stops with it";
    Open();
    EXPECT_FALSE(d.agreeToggle->isOn) << "the agreement is asked again";
    EXPECT_FALSE(d.okButton->interactable);
    Frame();
    // The Ref turns false once its view is destroyed; this is asked only after a frame has run.
    // The count below includes inactive views, so a hidden leftover would show up too.
    EXPECT_FALSE(first) << "the earlier view is released";
    EXPECT_EQ(d.gameObject()->GetComponentsInChildren<TextWebView>(true).size(), 1u);
}

TEST_F(PrivacyPolicyDialogTest, ALoadedPageLogsItsFinalAddressEscaped) {
    // The address ends in a raw escape byte, which the log has to show as the four characters
    // \x1b. In the literal the hex code stops at the bracket, as that is not a hex digit.
    client->Script(URL, Page("<p>x</p>", "https://policy.example/final?a=1\x1b[31m"));
    ScopedLogCapture logs;
    Open();
    Frame();
    EXPECT_EQ(logs.Count(Level::Info, "CallOnLoaded["), 1);
    EXPECT_EQ(logs.Count(Level::Info, "CallOnLoaded[https://policy.example/final?a=1\\x1b[31m]"), 1);
}

TEST_F(PrivacyPolicyDialogTest, TheShippedEmptyAddressShowsTheBundledPageWithoutAnyRequest) {
    privacy->PrivacyPolicyURL.clear();
    ScopedLogCapture logs;
    PrivacyPolicyDialog& d = Open();
    Frame();
    EXPECT_EQ(d.webView->state(), TextWebView::State::Fallback);
    // With no address set the bundled page is the normal content and not a failure, so no notice
    // goes with it.
    EXPECT_TRUE(d.webView->notice().empty());
    EXPECT_NE(d.webView->page().PlainText().find("Tumbletown privacy policy"), std::string::npos);
    d.OnTapPrivacy();
    Frame(3);
    EXPECT_TRUE(client->sent().empty());
    // Opening and the tap together report the missing address once, and as information, not as an
    // error.
    EXPECT_EQ(logs.Count(Level::Info, "no policy address set"), 1);
    EXPECT_TRUE(logs.errors().empty());
}

TEST_F(PrivacyPolicyDialogTest, TheServicesSettingOverridesTheAddress) {
    ServicesSettings settings;
    settings.privacyPolicyURL = "https://other.example/policy";
    ServicesSettings::Set(settings);
    // The field is read at the dialog's creation, so take a fresh copy.
    GameObject* copy = ui.scene.Instantiate(*Resources::Load("Prefabs/UI/PrivacyPolicyDialog"), ui.root);
    PrivacyPolicyDialog* d = copy->GetComponent<PrivacyPolicyDialog>();
    copy->SetActive(true);
    EXPECT_EQ(d->PrivacyPolicyURL, "https://other.example/policy");
    // The fixture's own two dialogs were never enabled, so the single request must come from this
    // copy.
    ASSERT_EQ(client->sent().size(), 1u);
    EXPECT_EQ(client->sent()[0].url, "https://other.example/policy");
}

TEST_F(PrivacyPolicyDialogTest, ARefusedAddressIsNeverRequested) {
    // Plain http is refused before anything is sent. The reader gets the bundled page under a
    // notice that ends in the fallback suffix, and the log gets one error.
    privacy->PrivacyPolicyURL = "http://policy.example/plain";
    ScopedLogCapture logs;
    PrivacyPolicyDialog& d = Open();
    Frame();
    EXPECT_TRUE(client->sent().empty());
    EXPECT_EQ(d.webView->notice(), std::string("The page's address could not be verified as secure.") +
                                       TextWebView::FALLBACK_SUFFIX);
    EXPECT_NE(d.webView->page().PlainText().find("Tumbletown privacy policy"), std::string::npos);
    EXPECT_EQ(logs.errors().size(), 1u);
}

TEST_F(PrivacyPolicyDialogTest, AMissingBundledPageLeavesTheNoticeAloneAndOneErrorLine) {
    privacy->bundledPage = "privacy/NoSuchPage.html";
    client->Script(URL, Failure(HttpResultKind::Offline, 0, "Could not connect"));
    ScopedLogCapture logs;
    PrivacyPolicyDialog& d = Open();
    Frame();
    // No fallback suffix here, because no bundled page could be shown in place of the remote one.
    EXPECT_EQ(d.webView->notice(), "The page could not be reached.");
    EXPECT_FALSE(d.webView->page().HasVisibleText());
    EXPECT_EQ(logs.Count(Level::Error, "NoSuchPage.html"), 1);
    EXPECT_EQ(logs.Count(Level::Error, "page load failed: offline"), 1);
}

// ---- HtmlGet: the logged fetch -------------------------------------------------------------

TEST_F(PrivacyPolicyDialogTest, TheFetchLogsOneSafeExcerptOfThePage) {
    // A line break, a forged log prefix, an escape byte and 5000 filler characters: 13 + 1 + 19 +
    // 1 + 3 + 5000 = 5037 bytes.
    const std::string hostile = "<p>policy</p>\n[error] forged line\x1b[2J" + std::string(5000, 'x');
    client->Script(URL, Page(hostile));
    PrivacyPolicyDialog& d = Open();
    Frame();
    // Capture starts after the page load has finished, so the lines that load wrote are not
    // counted.
    ScopedLogCapture logs;
    d.OnTapPrivacy();
    Frame();
    ASSERT_EQ(logs.lines().size(), 1u);
    const std::string& line = logs.lines()[0].text;
    EXPECT_EQ(logs.lines()[0].level, Level::Info);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_EQ(line.find('\x1b'), std::string::npos);
    EXPECT_NE(line.find("\\n[error] forged line\\x1b[2J"), std::string::npos) << line;
    // The size given is that of the whole body, "(5037 bytes)", while the line stays under 2200
    // characters: the excerpt is cut but the size is not.
    EXPECT_NE(line.find("(" + std::to_string(hostile.size()) + " bytes)"), std::string::npos) << line;
    EXPECT_LT(line.size(), 2200u);
}

// A scripted failure and the text its error line must contain: the kind, a colon, then the error
// with control characters escaped.
struct FetchFailureRow {
    const char* name;
    HttpResult result;
    const char* logged;
};

TEST_F(PrivacyPolicyDialogTest, AFailedFetchLogsItsErrorText) {
    const FetchFailureRow rows[] = {
        {"network", Failure(HttpResultKind::Offline, 0, "Could not resolve host: policy.example"),
         "offline: Could not resolve host: policy.example"},
        {"http", Failure(HttpResultKind::HttpError, 404, "HTTP 404"), "http-error: HTTP 404"},
        {"tls", Failure(HttpResultKind::TlsError, 0, "SSL certificate problem\r\nforged"),
         "tls-error: SSL certificate problem\\r\\nforged"},
    };
    PrivacyPolicyDialog& d = Open();
    Frame();
    for (const FetchFailureRow& r : rows) {
        SCOPED_TRACE(r.name);
        // Set only after the dialog's own load has succeeded, so the failure strikes the logged
        // fetch alone.
        client->Script(URL, r.result);
        // A fresh capture for each row, so that one row's error is not counted in the next.
        ScopedLogCapture logs;
        d.OnTapPrivacy();
        Frame();
        ASSERT_EQ(logs.errors().size(), 1u);
        EXPECT_NE(logs.errors()[0].find(r.logged), std::string::npos) << logs.errors()[0];
        EXPECT_EQ(logs.Count(Level::Info), 0);
    }
}

TEST_F(PrivacyPolicyDialogTest, ASecondTapWhileFetchingDoesNothing) {
    PrivacyPolicyDialog& d = Open();
    Frame();
    // With a delay of 5 polls the fetch is still running at the third tap, one frame later, and
    // has ended after the six further frames.
    client->Script(URL, Page("<p>slow</p>"), 5);
    const size_t before = client->sent().size();
    d.OnTapPrivacy();
    d.OnTapPrivacy();
    Frame();
    d.OnTapPrivacy();
    // Three calls, one request. A direct OnTapPrivacy sends the logged fetch only, whereas tapping
    // the link also makes the view load again.
    EXPECT_EQ(client->sent().size(), before + 1);
    EXPECT_TRUE(d.fetching());
    Frame(6);
    EXPECT_FALSE(d.fetching());
    d.OnTapPrivacy();
    EXPECT_EQ(client->sent().size(), before + 2) << "a new tap once the last fetch ended";
}

TEST_F(PrivacyPolicyDialogTest, ClosingMidFetchCancelsItAndLogsNothingLater) {
    PrivacyPolicyDialog& d = Open();
    Frame();
    client->Script(URL, Page("<p>slow</p>"), 5);
    d.OnTapPrivacy();
    ScopedLogCapture logs;
    d.agreeToggle->SetIsOn(true);
    d.Hide();
    // The fetch was the last request sent, so back() is the one that closing must cancel.
    EXPECT_TRUE(client->sent().back().cancelled);
    // Ten frames are twice the scripted delay: an answer still on its way would have arrived and
    // been logged by then.
    Frame(10);
    EXPECT_TRUE(logs.lines().empty());
}

TEST(PrivacyPagesTest, BothBundledPagesAreShortTrueAndShowable) {
    Resources::SetRoot(std::string(TT_TEST_DATA_DIR) + "/../../assets");
    for (const char* name : {"privacy/PrivacyPolicy.html", "privacy/PrivacyPolicyAndTerms.html"}) {
        SCOPED_TRACE(name);
        std::ifstream in(Resources::AssetPath(name), std::ios::binary);
        ASSERT_TRUE(in);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The facts are looked for in the converted text, as a reader would see it, while the size
        // limit below applies to the raw bytes.
        const std::string text = HtmlText::Convert(bytes, "text/html").PlainText();
        for (const char* fact : {"analytics.jsonl", "--no-analytics", "\"analytics\": false", "Nothing.",
                                 "no advertisements", "only to fetch"})
            EXPECT_NE(text.find(fact), std::string::npos) << fact;
        EXPECT_LT(bytes.size(), 8000u);
    }
}

}  // namespace
}  // namespace tt::test
