// The null and scripted clients, the process-wide accessor, and a request held by a frame
// task whose owner goes away.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "NetTestSupport.h"
#include "platform/core/FrameTask.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NullHttpClient.h"
#include "platform/net/ScriptedHttpClient.h"

namespace tt::test {
namespace {

using Kind = HttpResultKind;

// A successful answer for scripting. finalUrl is left unset; the client fills it in, as a test
// below checks.
HttpResult Page(std::string body) {
    HttpResult r;
    r.kind = Kind::Ok;
    r.status = 200;
    r.contentType = "text/html";
    r.body = std::move(body);
    return r;
}

/// Puts a client in the process-wide slot for the scope.
struct ScopedClient {
    explicit ScopedClient(std::unique_ptr<HttpClient> client) {
        HttpClient::Set(std::move(client));
    }
    // Setting null puts a null client back in the slot, so the next test doesn't inherit this one.
    ~ScopedClient() { HttpClient::Set(nullptr); }
};

TEST(HttpTwinsTest, NullClientEndsEveryRequestOfflineAtTheNextPoll) {
    NullHttpClient client;
    HttpRequest a = client.Get("https://example.com/privacy");
    // The null client gives this scheme the same Offline as the https address; it doesn't answer
    // Refused as the scripted client does for addresses it won't take.
    HttpRequest b = client.Get("ftp://anything");
    // Get only queues the request. Its result appears in Poll, so a caller can't be answered
    // inside its own call.
    EXPECT_FALSE(a.done());
    client.Poll();
    for (const HttpRequest* r : {&a, &b}) {
        ASSERT_TRUE(r->done());
        EXPECT_EQ(r->result().kind, Kind::Offline);
        EXPECT_EQ(r->result().error, "network off");
    }
    EXPECT_EQ(client.pendingCount(), 0u);
}

TEST(HttpTwinsTest, ScriptedAnswerArrivesOnItsPollAndNotBefore) {
    ScriptedHttpClient client;
    // The 3 is the number of polls until the answer: the request is still open after the second
    // and done after the third.
    client.Script("https://example.com/privacy", Page("<p>hi</p>"), 3);
    HttpRequest request = client.Get("https://example.com/privacy");
    HttpRequest unscripted = client.Get("https://example.com/other");
    client.Poll();
    // An address without a script doesn't wait: it ends Offline at the first poll.
    EXPECT_TRUE(unscripted.done());
    EXPECT_EQ(unscripted.result().kind, Kind::Offline);
    client.Poll();
    EXPECT_FALSE(request.done());
    client.Poll();
    ASSERT_TRUE(request.done());
    EXPECT_EQ(request.result().body, "<p>hi</p>");
    EXPECT_EQ(request.result().finalUrl, "https://example.com/privacy");
    // Both requests are recorded in the order of the calls, so index 0 is the scripted one.
    ASSERT_EQ(client.sent().size(), 2u);
    EXPECT_TRUE(client.sent()[0].ended);
    EXPECT_FALSE(client.sent()[0].cancelled);
}

TEST(HttpTwinsTest, ScriptedClientRefusesWhatTheRealOneRefuses) {
    ScriptedHttpClient client;
    for (const char* url :
         {"http://example.com/", "https://user:pw@example.com/", "file:///etc/passwd"}) {
        // Each address gets a page, so a client that skipped the check would return a body and
        // fail the test.
        client.Script(url, Page("should never be seen"));
        HttpRequest r = client.Get(url);
        client.Poll();
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.result().kind, Kind::Refused) << url;
        EXPECT_TRUE(r.result().body.empty()) << url;
        // The user and password must not come back through the result, where they could end up in
        // a log.
        EXPECT_EQ(r.result().finalUrl.find("pw@"), std::string::npos);
    }
    // Refused requests are counted apart and never reach the list of sent ones.
    EXPECT_TRUE(client.sent().empty());
    EXPECT_EQ(client.refusedCount(), 3);

    ScriptedHttpClient loopback(true);
    // Nothing is scripted for this address; the check is only that the request counts as sent.
    HttpRequest local = loopback.Get("http://127.0.0.1:8080/");
    loopback.Poll();
    EXPECT_EQ(loopback.sent().size(), 1u) << "the test setting lets loopback http through";
}

TEST(HttpTwinsTest, ProcessWideClientDefaultsToNullAndReplacingItCancels) {
    HttpClient::Set(nullptr);
    // Set(nullptr) installs a null client instead of leaving the slot empty, which is why Get can
    // return a reference.
    EXPECT_NE(dynamic_cast<NullHttpClient*>(&HttpClient::Get()), nullptr);

    auto scripted = std::make_unique<ScriptedHttpClient>();
    // Five polls away and never polled, so the request is still open when its client is replaced.
    scripted->Script("https://example.com/p", Page("x"), 5);
    HttpClient::Set(std::move(scripted));
    HttpRequest request = HttpClient::Get().Get("https://example.com/p");
    HttpClient::Set(nullptr);
    // The request handle can still be read after the client that made it has been replaced.
    ASSERT_TRUE(request.done());
    EXPECT_EQ(request.result().kind, Kind::Cancelled);
    HttpClient::Get().Poll();  // the new null client knows nothing of it
    EXPECT_EQ(request.result().kind, Kind::Cancelled);
}

/// Fetches a page in a task and logs what came back, like a dialog would.
class Fetcher : public Component {
    TT_COMPONENT(Fetcher)
public:
    std::string url;
    int finished = 0;

    void Fetch() { StartTask(Run()); }

private:
    FrameTask Run() {
        // `page` lives in the coroutine's frame. When the task is dropped, the frame and the
        // request go with it, and that is what cancels the transfer. The reference captured below
        // is valid for the same reason.
        HttpRequest page = HttpClient::Get().Get(url);
        co_await WaitUntil{[&page] { return page.done(); }};
        ++finished;
        log::Info("fetched {}", page.result().body);
    }
};

// One way for the owner to go away. Plain function pointers are enough, since the lambdas capture
// nothing.
struct OwnerGoneCase {
    const char* name;
    void (*end)(Scene&, GameObject&);
};

TEST(HttpTwinsTest, OwnerDestroyedOrDeactivatedMidRequestCancelsItAndLogsNothingLater) {
    const OwnerGoneCase cases[] = {
        {"destroyed", [](Scene& s, GameObject& go) { s.Destroy(&go); }},
        {"deactivated", [](Scene&, GameObject& go) { go.SetActive(false); }},
    };
    for (const OwnerGoneCase& c : cases) {
        auto owned = std::make_unique<ScriptedHttpClient>();
        // Ownership moves into the process-wide slot below. This reference stays valid until
        // `installed` goes out of scope at the end of the iteration.
        ScriptedHttpClient& client = *owned;
        // Three polls run before the owner goes and twenty after it, so a request that had
        // survived would reach its tenth poll and log.
        client.Script("https://example.com/p", Page("late"), 10);
        // Declared before the scene, so the scene and its tasks are destroyed while the client
        // still exists.
        ScopedClient installed(std::move(owned));
        Scene scene;
        GameObject* go = scene.CreateObject("Dialog");
        auto* fetcher = go->AddComponent<Fetcher>();
        fetcher->url = "https://example.com/p";
        fetcher->Fetch();
        for (int i = 0; i < 3; ++i) {
            HttpClient::Get().Poll();
            scene.Frame(1.0f / 60.0f);
        }
        log::ScopedLogCapture logs;
        c.end(scene, *go);
        // The checks wait for one more frame, so the cancel need not happen inside the call that
        // ends the owner.
        scene.Frame(1.0f / 60.0f);
        ASSERT_EQ(client.sent().size(), 1u) << c.name;
        EXPECT_TRUE(client.sent()[0].cancelled) << c.name << ": the transfer ends with its owner";
        EXPECT_EQ(client.pendingCount(), 0u) << c.name;
        for (int i = 0; i < 20; ++i) {
            HttpClient::Get().Poll();
            scene.Frame(1.0f / 60.0f);
        }
        EXPECT_EQ(logs.Count(log::Level::Info, "fetched"), 0) << c.name;
    }
}

TEST(HttpTwinsTest, TaskSeesTheResultInTheFrameOfThePollThatEndedIt) {
    auto owned = std::make_unique<ScriptedHttpClient>();
    owned->Script("https://example.com/p", Page("ok"), 2);
    ScopedClient installed(std::move(owned));
    Scene scene;
    auto* fetcher = scene.CreateObject("Dialog")->AddComponent<Fetcher>();
    fetcher->url = "https://example.com/p";
    log::ScopedLogCapture logs;
    fetcher->Fetch();
    // Poll comes before Frame in each turn. The second poll ends the request, and the Frame right
    // after it resumes the task; in the opposite order the task would see the result one turn
    // later.
    HttpClient::Get().Poll();
    scene.Frame(1.0f / 60.0f);
    EXPECT_EQ(fetcher->finished, 0);
    HttpClient::Get().Poll();
    scene.Frame(1.0f / 60.0f);
    EXPECT_EQ(fetcher->finished, 1);
    EXPECT_EQ(logs.Count(log::Level::Info, "fetched ok"), 1);
}

}  // namespace
}  // namespace tt::test
