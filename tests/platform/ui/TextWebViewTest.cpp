/*
 * Follows a page view from the request to the drawn lines: loading, failure notices, the bundled
 * page, cancelling, margins, scrolling and conversion of large pages. Most tests use a scripted
 * HTTP client, so the answers and their delays are fixed in advance, and the last one fetches from
 * a local server. An answer must be scripted before LoadURL asks for it. After that, each Frame
 * polls the network and then runs the scene, and the tests read state, notice, page text and the
 * list of reported addresses.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "../net/LocalHttpServer.h"
#include "UiTestScene.h"
#include "platform/core/Log.h"
#include "platform/net/CurlHttpClient.h"
#include "platform/net/ScriptedHttpClient.h"
#include "platform/ui/TextWebView.h"

namespace tt::test {
namespace {

using log::Level;
using log::ScopedLogCapture;

// As plain text this reads "Bundled policy\nNothing leaves the device.", the heading and the
// paragraph on separate lines. Tests that expect the bundled page compare with that form.
const std::string FALLBACK = "<h1>Bundled policy</h1><p>Nothing leaves the device.</p>";

// Builds a result in one expression. With the defaults it is an HTML answer with status 0 and no
// body or error text, which is enough for failures that carry no response.
HttpResult Answer(HttpResultKind kind, long status = 0, std::string type = "text/html", std::string body = {},
                  std::string error = {}) {
    HttpResult r;
    r.kind = kind;
    r.status = status;
    r.contentType = std::move(type);
    r.body = std::move(body);
    r.error = std::move(error);
    return r;
}

// Compares field by field with a small tolerance, since the rectangles come out of floating-point
// layout; a failure also names the side that is off.
void ExpectRect(const Rect& got, const Rect& want) {
    EXPECT_NEAR(got.x, want.x, 0.01f);
    EXPECT_NEAR(got.y, want.y, 0.01f);
    EXPECT_NEAR(got.width, want.width, 0.01f);
    EXPECT_NEAR(got.height, want.height, 0.01f);
}

/// A canvas with one page view under a full-screen panel, on a scripted network.
class WebPageViewTest : public ::testing::Test {
public:
    // The members are public because FramesUntil, a free function, calls Frame on the fixture. The
    // client is installed before the view exists, and ownership passes to HttpClient; `client`
    // stays behind as a plain pointer for scripting answers and inspecting requests. It may be
    // used only while that client remains installed.
    explicit WebPageViewTest(int width = 1080, int height = 1920) : ui(width, height) {
        auto owned = std::make_unique<ScriptedHttpClient>();
        client = owned.get();
        HttpClient::Set(std::move(owned));
        panel = ui.Element(nullptr, "Dialog", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
        GameObject* go = ui.scene.CreateObject("WebView", panel);
        go->AddComponent<RectTransform>();
        view = go->AddComponent<TextWebView>();
        view->Init(false, [this](const std::string& url) { loaded.push_back(url); });
        // The fourth margin is the bottom one. In a 1080 by 1920 window this leaves a panel 880
        // wide and 1520 high, starting at (100, 300).
        view->SetMargins(100, 100, 100, 300);
        view->SetFallbackPage(FALLBACK);
    }
    // The HTTP client is a process-wide setting, so it is taken out again for the next test. This
    // body runs before the members are destroyed, while `ui` and the view still exist.
    ~WebPageViewTest() override { HttpClient::Set(nullptr); }

    // Polling comes first, so an answer that arrives in this step can be handled and drawn by the
    // scene frame right after it. Calling ui.Frame directly leaves the network untouched.
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            HttpClient::Get().Poll();
            ui.Frame();
        }
    }
    std::string Shown() { return view->page().PlainText(); }

    UiTestScene ui;
    ScriptedHttpClient* client = nullptr;
    GameObject* panel = nullptr;
    TextWebView* view = nullptr;
    std::vector<std::string> loaded;
};

/// Frames until `done` holds, polling the network; real time passes (a worker is involved).
template <class Pred>
bool FramesUntil(WebPageViewTest& t, Pred done, int maxFrames = 2000) {
    // The condition is tested before each frame, so one that already holds costs no frame. It is
    // evaluated once more for the return value and must therefore have no side effects. With the
    // default limit, a condition that stays false fails after 2000 frames and at least two
    // seconds.
    for (int i = 0; i < maxFrames && !done(); ++i) {
        t.Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

TEST_F(WebPageViewTest, APageShowsAfterLoadingAndReportsItsFinalAddress) {
    HttpResult ok = Answer(HttpResultKind::Ok, 200, "text/html", "<p>The <b>publisher's</b> policy.</p>");
    ok.finalUrl = "https://policy.example/final";
    // The 3 delays the answer to the third poll: two frames leave the callback list empty and the
    // next one fills it.
    client->Script("https://policy.example/", ok, 3);
    view->LoadURL("https://policy.example/");
    EXPECT_EQ(view->state(), TextWebView::State::Loading);
    EXPECT_EQ(Shown(), TextWebView::LOADING_TEXT);
    Frame(2);
    EXPECT_TRUE(loaded.empty());
    Frame();
    EXPECT_EQ(view->state(), TextWebView::State::Loaded);
    EXPECT_EQ(Shown(), "The publisher's policy.");
    EXPECT_TRUE(view->notice().empty());
    // The callback gets the address the answer ended at, not the one that was asked for.
    EXPECT_EQ(loaded, std::vector<std::string>{"https://policy.example/final"});
    Frame(5);
    EXPECT_EQ(loaded.size(), 1u) << "one callback per page";
}

TEST_F(WebPageViewTest, AnEmptyAddressShowsTheBundledPageWithoutARequest) {
    ScopedLogCapture logs;
    view->LoadURL("");
    Frame(3);
    EXPECT_EQ(view->state(), TextWebView::State::Fallback);
    EXPECT_EQ(Shown(), "Bundled policy\nNothing leaves the device.");
    EXPECT_TRUE(view->notice().empty());
    EXPECT_TRUE(client->sent().empty());
    // Together with the empty `sent` list, this shows that no request was attempted, not even one
    // the client turned down.
    EXPECT_EQ(client->refusedCount(), 0);
    EXPECT_TRUE(loaded.empty()) << "the bundled copy is not a loaded page";
    EXPECT_TRUE(logs.errors().empty());
}

// One case of the table: a label for the trace and the address, the scripted answer, and the
// complete notice expected, suffix included.
struct FailureRow {
    const char* name;
    HttpResult result;
    std::string notice;
};

TEST_F(WebPageViewTest, EveryFailedAnswerShowsItsNoticeAboveTheBundledPage) {
    const std::string tail = TextWebView::FALLBACK_SUFFIX;
    // Kind Ok and status 200 do not make a page usable. This row and the last few in the table
    // arrive as successes and must still end as failures because of their content.
    HttpResult gzip = Answer(HttpResultKind::Ok, 200, "text/html", "\x1f\x8b\x08");
    gzip.contentEncoding = "gzip";
    const FailureRow rows[] = {
        {"offline", Answer(HttpResultKind::Offline, 0, "", "", "Could not resolve host"),
         "The page could not be reached." + tail},
        {"timeout", Answer(HttpResultKind::Timeout, 0, "", "", "Operation timed out"),
         "The page took too long to load." + tail},
        {"http 404", Answer(HttpResultKind::HttpError, 404, "text/html", "", "HTTP 404"),
         "The page is not available (HTTP 404)." + tail},
        {"http 503", Answer(HttpResultKind::HttpError, 503, "text/html", "", "HTTP 503"),
         "The page is not available (HTTP 503)." + tail},
        {"too large", Answer(HttpResultKind::TooLarge, 200, "text/html", "", "body over 1048576 bytes"),
         "The page cannot be shown here." + tail},
        {"tls", Answer(HttpResultKind::TlsError, 0, "", "", "SSL certificate problem"),
         "The page's address could not be verified as secure." + tail},
        {"refused", Answer(HttpResultKind::Refused, 0, "", "", "plain http"),
         "The page's address could not be verified as secure." + tail},
        {"redirect loop", Answer(HttpResultKind::TooManyRedirects, 302, "", "", "too many redirects"),
         "The page could not be reached." + tail},
        {"an image", Answer(HttpResultKind::Ok, 200, "image/png", "\x89PNG\r\n"), "The page cannot be shown here." + tail},
        {"compressed", gzip, "The page cannot be shown here." + tail},
        {"empty body", Answer(HttpResultKind::Ok, 200, "text/html", ""), "The page cannot be shown here." + tail},
        {"built by script", Answer(HttpResultKind::Ok, 200, "text/html", "<div id=app></div><script>x()</script>"),
         "The page cannot be shown here." + tail},
    };
    // The rows share one view, so each load must also replace the notice left by the row before
    // it.
    for (const FailureRow& r : rows) {
        SCOPED_TRACE(r.name);
        std::string url = std::string("https://policy.example/") + r.name;
        // Spaces are not valid in an address: "http 404" becomes "http-404". A separate address
        // per row keeps the scripted answers apart.
        std::replace(url.begin(), url.end(), ' ', '-');
        client->Script(url, r.result);
        // A fresh capture per row, so that exactly one error can be demanded for each load.
        ScopedLogCapture logs;
        view->LoadURL(url);
        Frame();
        EXPECT_EQ(view->state(), TextWebView::State::Failed);
        EXPECT_EQ(view->notice(), r.notice);
        EXPECT_EQ(Shown(), "Bundled policy\nNothing leaves the device.") << "never a partial or foreign page";
        ASSERT_EQ(logs.errors().size(), 1u);
        // rfind with position 0 matches only at the start, so this tests for a prefix. The line
        // must also name the address that failed.
        EXPECT_EQ(logs.errors()[0].rfind("page load failed: ", 0), 0u) << logs.errors()[0];
        EXPECT_NE(logs.errors()[0].find(url), std::string::npos) << logs.errors()[0];
        EXPECT_TRUE(loaded.empty());
    }
}

TEST_F(WebPageViewTest, WithoutABundledPageAFailureShowsTheNoticeAlone) {
    view->SetFallbackPage("");
    client->Script("https://policy.example/", Answer(HttpResultKind::Offline));
    view->LoadURL("https://policy.example/");
    Frame();
    // The suffix that refers to the bundled copy must be missing, as there is no copy to refer to.
    EXPECT_EQ(view->notice(), "The page could not be reached.");
    EXPECT_FALSE(view->page().HasVisibleText());
}

TEST_F(WebPageViewTest, ANewLoadOrAGoneViewCancelsTheRunningOne) {
    // The first answer is slower than the second. Without cancelling, A would arrive on the fifth
    // poll and replace B; the eight frames below run well past that point.
    client->Script("https://policy.example/a", Answer(HttpResultKind::Ok, 200, "text/html", "<p>A</p>"), 5);
    client->Script("https://policy.example/b", Answer(HttpResultKind::Ok, 200, "text/html", "<p>B</p>"), 1);
    view->LoadURL("https://policy.example/a");
    view->LoadURL("https://policy.example/b");
    ASSERT_EQ(client->sent().size(), 2u);
    // Checked before a frame runs: the second LoadURL itself must cancel the first request.
    EXPECT_TRUE(client->sent()[0].cancelled);
    Frame(8);
    EXPECT_EQ(Shown(), "B");
    EXPECT_EQ(loaded, std::vector<std::string>{"https://policy.example/b"});

    ScopedLogCapture logs;
    // A failure is scripted on purpose, as handling one writes to the log. Five frames outlast its
    // delay of three, so an empty log shows that it was not handled.
    client->Script("https://policy.example/slow", Answer(HttpResultKind::Offline), 3);
    view->LoadURL("https://policy.example/slow");
    view->gameObject()->SetActive(false);
    EXPECT_TRUE(client->sent().back().cancelled) << "deactivating ends the transfer at once";
    Frame(5);
    EXPECT_TRUE(logs.lines().empty()) << "nothing is logged later";
}

TEST_F(WebPageViewTest, MarginsPlaceThePanelAndFollowTheWindow) {
    ui.Frame();
    // Screen coordinates start at the bottom left: 1080 - 100 - 100 = 880 wide and 1920 - 100 -
    // 300 = 1520 high, with the bottom margin as y.
    ExpectRect(RectTransform::Of(*view->gameObject())->screenRect(), {100, 300, 880, 1520});
    GameObject* hit = ui.ui().Raycast({540, 960});
    EXPECT_EQ(hit, view->gameObject()) << "touches inside the page are the page's";
    EXPECT_NE(ui.ui().Raycast({540, 150}), view->gameObject()) << "the bottom band is left to the dialog";

    // The margins are fixed distances, so the panel takes up the whole change in size: 720 - 200 =
    // 520 and 1280 - 400 = 880.
    Screen::SetSize(720, 1280);
    ui.Frame(2);
    ExpectRect(RectTransform::Of(*view->gameObject())->screenRect(), {100, 300, 520, 880});

    view->SetVisibility(false);
    // The point lies inside the resized panel, so only the visibility can keep the touch from it.
    EXPECT_NE(ui.ui().Raycast({360, 640}), view->gameObject()) << "a hidden page lets taps through";
}

TEST_F(WebPageViewTest, ATooSmallWindowDrawsNothingAndTakesNoTouch) {
    // The margins need 200 by 400, which leaves -20 by -50. The area must then be reported as
    // empty and not as a negative size.
    Screen::SetSize(180, 350);
    // An empty address brings up the bundled page, so there is text that would be drawn if there
    // were room.
    view->LoadURL("");
    ui.Frame(2);
    EXPECT_EQ(view->screenArea().width, 0.0f);
    EXPECT_EQ(view->drawnLineCount(), 0);
    EXPECT_NE(ui.ui().Raycast({90, 330}), view->gameObject());
    // The mesh is requested directly to show that the method itself adds nothing, whether or not a
    // frame would have called it.
    UIMesh mesh;
    view->PopulateMesh(mesh, 1.0f);
    EXPECT_TRUE(mesh.vertices.empty());

    Screen::SetSize(1080, 1920);
    ui.Frame(2);
    EXPECT_GT(view->drawnLineCount(), 0) << "room again: the page shows";
}

TEST_F(WebPageViewTest, LongPagesScrollAndOnlyVisibleLinesAreDrawn) {
    std::string body = "<h1>Policy</h1>";
    // One heading and 400 paragraphs need at least 401 lines, far more than a panel 1520 high can
    // show.
    for (int i = 0; i < 400; ++i) body += "<p>Paragraph " + std::to_string(i) + " of the long policy page.</p>";
    client->Script("https://policy.example/", Answer(HttpResultKind::Ok, 200, "text/html", body));
    view->LoadURL("https://policy.example/");
    Frame(3);
    ASSERT_EQ(view->state(), TextWebView::State::Loaded);
    // Laid out in slices of a few milliseconds per frame.
    ASSERT_TRUE(FramesUntil(*this, [&] { return view->laidOut(); }));
    // Taken once the layout is complete, as the baseline for detecting an unwanted second one.
    const int layouts = view->layoutCount();
    const int lines = view->lineCount();
    EXPECT_GE(lines, 401);
    EXPECT_GT(view->drawnLineCount(), 5);
    // The drawn count must follow the height of the panel and not the length of the page.
    EXPECT_LT(view->drawnLineCount(), 60);
    EXPECT_GT(view->maxScroll(), 0.0f);
    Frame(10);
    EXPECT_EQ(view->layoutCount(), layouts) << "laid out once per load";

    // Dragging up moves down the page, clamped at both ends.
    ui.Press({540, 900});
    // Moves up 50 units a frame, from 900 to the 1400 where the finger is lifted. That is a drag
    // of 500, and the check asks for more than 300 of it.
    for (int i = 1; i <= 10; ++i) {
        ui.MoveTo({540, 900.0f + 50.0f * static_cast<float>(i)});
        ui.Frame();
    }
    ui.Release({540, 1400});
    ui.Frame();
    EXPECT_GT(view->scroll(), 300.0f);
    // Far more than the page is long, so the result must be exactly the limit. The opposite call
    // must return to exactly 0.
    view->ScrollBy(1e9f);
    EXPECT_EQ(view->scroll(), view->maxScroll());
    view->ScrollBy(-1e9f);
    EXPECT_EQ(view->scroll(), 0.0f);

    // The panel shrinks from 880 to 520 wide, which moves the line breaks, so the finished layout
    // cannot be kept.
    Screen::SetSize(720, 1280);
    Frame(2);
    EXPECT_EQ(view->layoutCount(), layouts + 1) << "a new width lays out again";
}

TEST_F(WebPageViewTest, JapaneseAndLongWordsWrapInsideThePanel) {
    // Neither paragraph offers a space to break at, so wrapping has to happen inside the run of
    // characters.
    std::string body = "<p>" + std::string(300, 'x') + "</p><p>";
    for (int i = 0; i < 60; ++i) body += "\xE3\x83\x97\xE3\x83\xA9\xE3\x82\xA4\xE3\x83\x90\xE3\x82\xB7\xE3\x83\xBC";
    body += "</p>";
    client->Script("https://policy.example/", Answer(HttpResultKind::Ok, 200, "text/html; charset=utf-8", body));
    client->Script("https://policy.example/2", Answer(HttpResultKind::Ok, 200, "text/html", body));
    view->LoadURL("https://policy.example/2");
    Frame(2);
    ASSERT_TRUE(FramesUntil(*this, [&] { return view->laidOut(); }));
    EXPECT_GE(view->lineCount(), 4) << "an unbreakable word and a text without spaces both wrap";
    // Filled directly at scale 1, which gives vertices in the same local coordinates as rect().
    UIMesh mesh;
    view->PopulateMesh(mesh, 1.0f);
    const Rect r = RectTransform::Of(*view->gameObject())->rect();
    // The vertical bounds count as well: a line at the edge of the panel must not reach beyond it.
    for (const UIVertex& v : mesh.vertices) {
        EXPECT_GE(v.position.x, r.x - 0.01f);
        EXPECT_LE(v.position.x, r.x + r.width + 0.01f);
        EXPECT_GE(v.position.y, r.y - 0.01f);
        EXPECT_LE(v.position.y, r.y + r.height + 0.01f);
    }
}

/// A page past the inline bound: about 200 KiB of paragraphs.
std::string LargePage() {
    std::string body = "<h1>Large policy</h1>";
    // Sized from the view's own limit, so the page stays too large for conversion within the frame
    // if that constant changes. The loop may overshoot by less than one paragraph.
    while (body.size() < TextWebView::INLINE_CONVERT_BYTES * 3)
        body += "<p>A paragraph of the large policy page, long enough to wrap over two lines of the panel.</p>";
    return body;
}

TEST_F(WebPageViewTest, ALargePageIsConvertedOffTheFrameAndLaidOutOverFrames) {
    client->Script("https://policy.example/large", Answer(HttpResultKind::Ok, 200, "text/html", LargePage()));
    view->LoadURL("https://policy.example/large");
    Frame();
    // One frame delivers the answer, yet the state stays Loading until the converted page comes
    // back.
    EXPECT_TRUE(view->converting()) << "the answer is in, the conversion runs elsewhere";
    EXPECT_EQ(view->state(), TextWebView::State::Loading);
    // How long the conversion takes depends on the machine, so the test waits for the state
    // instead of counting frames.
    ASSERT_TRUE(FramesUntil(*this, [&] { return view->state() == TextWebView::State::Loaded; }));
    EXPECT_EQ(loaded, std::vector<std::string>{"https://policy.example/large"});
    EXPECT_EQ(view->page().paragraphs.front().Text(), "Large policy");
    Frame();
    EXPECT_GT(view->drawnLineCount(), 0) << "the top of the page shows before the rest is laid out";
    ASSERT_TRUE(FramesUntil(*this, [&] { return view->laidOut(); }));
    // The count is taken after the last slice. It must hold still in the frames that follow, even
    // though the work was spread over several.
    const int layouts = view->layoutCount();
    EXPECT_GT(view->lineCount(), 2000);
    Frame(3);
    EXPECT_EQ(view->layoutCount(), layouts) << "one layout, spread over frames";
    EXPECT_EQ(loaded.size(), 1u);
}

TEST_F(WebPageViewTest, AViewGoneDuringAConversionNeverReports) {
    client->Script("https://policy.example/large", Answer(HttpResultKind::Ok, 200, "text/html", LargePage()));
    view->LoadURL("https://policy.example/large");
    Frame();
    ASSERT_TRUE(view->converting());
    // The view is still there but has moved on. The result of the running conversion must not
    // replace the bundled page shown now.
    view->LoadURL("");
    EXPECT_FALSE(view->converting()) << "a new load drops the conversion";
    EXPECT_EQ(view->state(), TextWebView::State::Fallback);

    view->LoadURL("https://policy.example/large");
    Frame();
    ASSERT_TRUE(view->converting());
    // The view goes away with its conversion still pending. From here on the test must not use
    // `view`; it can judge only by `loaded`, which belongs to the fixture.
    ui.scene.Destroy(view->gameObject());
    Frame();
    // Gives the conversion time to finish with nobody waiting for it. The three frames afterwards
    // are the chance for a late result to reach the callback, which would show up in `loaded`.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Frame(3);
    EXPECT_TRUE(loaded.empty());
}

// The real client against a local server: a page full of references fetches nothing else.
TEST(WebPageViewFetchTest, APageWithSubresourcesCostsOneRequest) {
    CurlHttpClient::GlobalInit();
    LocalHttpServer server;
    ASSERT_TRUE(server.running());
    server.Route("/policy.html",
                 LocalHttpServer::Reply(200, "text/html",
                                        "<html><head><link rel=stylesheet href='/style.css'>"
                                        "<script src='/app.js'></script></head><body><p>Policy text</p>"
                                        "<img src='/logo.png' alt='logo'><iframe src='/frame.html'></iframe>"
                                        "<video src='/v.mp4'></video><a href='/other.html'>other</a></body></html>"));
    HttpClient::Set(std::make_unique<CurlHttpClient>(CurlHttpClient::Config{true}));
    {
        // The inner scope destroys the scene and its view before the client is removed below,
        // while the server outlives both.
        UiTestScene ui;
        GameObject* go = ui.scene.CreateObject("WebView", ui.root);
        go->AddComponent<RectTransform>();
        auto* view = go->AddComponent<TextWebView>();
        std::vector<std::string> loaded;
        view->Init(false, [&loaded](const std::string& url) { loaded.push_back(url); });
        view->SetMargins(100, 100, 100, 300);
        view->LoadURL(server.Url("/policy.html"));
        // The loop also ends after ten seconds, so a fetch that hangs fails the state check below
        // instead of blocking the run.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (view->state() == TextWebView::State::Loading && std::chrono::steady_clock::now() < end) {
            HttpClient::Get().Poll();
            ui.Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_EQ(view->state(), TextWebView::State::Loaded);
        // The image is represented by its alt text in brackets and the link by its words. The
        // style sheet, script, frame and video leave nothing in the text.
        EXPECT_EQ(view->page().PlainText(), "Policy text\n[logo]other");
        EXPECT_EQ(loaded, std::vector<std::string>{server.Url("/policy.html")});
        // More polls and frames after loading, so that a request started late would still be
        // counted.
        for (int i = 0; i < 20; ++i) {
            HttpClient::Get().Poll();
            ui.Frame();
        }
    }
    EXPECT_EQ(server.requestCount(), 1u);
    HttpClient::Set(nullptr);
}

}  // namespace
}  // namespace tt::test
