// The real client against a plain-HTTP server on 127.0.0.1 (allowed by the test setting).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "LocalHttpServer.h"
#include "NetTestSupport.h"
#include "platform/net/CurlHttpClient.h"
#include "platform/net/HttpClient.h"

namespace tt::test {
namespace {

using Kind = HttpResultKind;

struct HttpClientTest : ::testing::Test {
    LocalHttpServer server;
    std::unique_ptr<CurlHttpClient> client =
        std::make_unique<CurlHttpClient>(CurlHttpClient::Config{true});

    void SetUp() override { ASSERT_TRUE(server.running()) << "no loopback socket"; }

    HttpResult Fetch(const std::string& path, HttpOptions options = {}) {
        HttpRequest request = client->Get(server.Url(path), options);
        EXPECT_TRUE(Await(*client, request)) << path << " never ended";
        return request.result();
    }
};

TEST_F(HttpClientTest, PageArrivesWithItsTypeCharsetAndFinalAddress) {
    server.Route("/privacy", LocalHttpServer::Reply(200, "text/HTML; Charset=\"UTF-8\"",
                                                    "<p>policy</p>", "Set-Cookie: id=1\r\n"));
    HttpResult r = Fetch("/privacy");
    EXPECT_EQ(r.kind, Kind::Ok) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "<p>policy</p>");
    EXPECT_EQ(r.contentType, "text/html");
    EXPECT_EQ(r.charset, "utf-8");
    EXPECT_EQ(r.finalUrl, server.Url("/privacy"));

    Fetch("/privacy");
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].target, "/privacy");
    EXPECT_EQ(seen[0].Header("User-Agent"), HttpClient::UserAgent());
    EXPECT_EQ(HttpClient::UserAgent().rfind("Tumbletown/", 0), 0u);
    EXPECT_FALSE(seen[0].HasHeader("Accept-Encoding")) << "bodies arrive as stored";
    EXPECT_FALSE(seen[1].HasHeader("Cookie")) << "nothing is kept between requests";
}

TEST_F(HttpClientTest, NothingEndsBeforeAPoll) {
    server.Route("/p", LocalHttpServer::Reply(200, "text/plain", "x"));
    HttpRequest ok = client->Get(server.Url("/p"));
    HttpRequest refused = client->Get("ftp://127.0.0.1/");
    EXPECT_FALSE(ok.done());
    EXPECT_FALSE(refused.done()) << "a refusal too arrives through Poll, like every result";
    EXPECT_EQ(client->pendingCount(), 2u);
    client->Poll();
    EXPECT_TRUE(refused.done());
    EXPECT_EQ(refused.result().kind, Kind::Refused);
    EXPECT_TRUE(Await(*client, ok));
    EXPECT_EQ(client->pendingCount(), 0u);
}

TEST_F(HttpClientTest, ErrorStatusesAreHttpErrorsWithoutABody) {
    server.Route("/gone", LocalHttpServer::Reply(404, "text/html", "<h1>Not here</h1>"));
    server.Route("/broken", LocalHttpServer::Reply(503, "text/html", "<h1>Down</h1>"));
    server.Route("/stuck", LocalHttpServer::Reply(302, "text/html", "no Location header"));
    struct Case {
        const char* path;
        long status;
        const char* error;
    };
    for (Case c : {Case{"/gone", 404, "HTTP 404"}, Case{"/broken", 503, "HTTP 503"},
                   Case{"/stuck", 302, "HTTP 302"}}) {
        HttpResult r = Fetch(c.path);
        EXPECT_EQ(r.kind, Kind::HttpError) << c.path;
        EXPECT_EQ(r.status, c.status) << c.path;
        EXPECT_EQ(r.error, c.error) << c.path;
        EXPECT_TRUE(r.body.empty()) << c.path << ": an error page is never shown as the page";
    }
}

TEST_F(HttpClientTest, RedirectsAreFollowedUpToFiveHops) {
    server.Route("/a", LocalHttpServer::Redirect(301, "/b"));
    server.Route("/b", LocalHttpServer::Redirect(302, server.Url("/c")));
    server.Route("/c", LocalHttpServer::Redirect(307, "c2?x=1"));
    server.Route("/c2?x=1", LocalHttpServer::Reply(200, "text/plain", "landed"));
    HttpResult r = Fetch("/a");
    EXPECT_EQ(r.kind, Kind::Ok) << r.error;
    EXPECT_EQ(r.body, "landed");
    EXPECT_EQ(r.finalUrl, server.Url("/c2?x=1"));
    EXPECT_EQ(server.requestCount(), 4u);

    server.Route("/loop", LocalHttpServer::Redirect(302, "/loop"));
    r = Fetch("/loop");
    EXPECT_EQ(r.kind, Kind::TooManyRedirects);
    EXPECT_EQ(server.requestCount(), 4u + 6u) << "the first request and five hops";
}

TEST_F(HttpClientTest, EveryRedirectHopGoesThroughTheAddressPolicy) {
    struct Case {
        const char* location;
        const char* reason;
    };
    const Case cases[] = {
        {"http://203.0.113.7/policy", "plain http"},
        {"ftp://127.0.0.1/policy", "scheme"},
        {"file:///etc/passwd", ""},
        {"https://user:secret@127.0.0.1:1/", "user info"},
    };
    for (const Case& c : cases) {
        server.Route("/jump", LocalHttpServer::Redirect(302, c.location));
        size_t before = server.requestCount();
        HttpResult r = Fetch("/jump");
        EXPECT_EQ(r.kind, Kind::Refused) << c.location;
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
        EXPECT_EQ(r.error.find("secret"), std::string::npos) << r.error;
        EXPECT_TRUE(r.body.empty());
        EXPECT_EQ(server.requestCount(), before + 1) << "the refused hop is never requested";
    }
}

TEST_F(HttpClientTest, PlainHttpNeedsTheTestSetting) {
    CurlHttpClient strict;
    server.Route("/p", LocalHttpServer::Reply(200, "text/plain", "x"));
    HttpRequest request = strict.Get(server.Url("/p"));
    ASSERT_TRUE(Await(strict, request));
    EXPECT_EQ(request.result().kind, Kind::Refused);
    EXPECT_EQ(server.requestCount(), 0u) << "refused before any connection";
}

TEST_F(HttpClientTest, BodyLimitIsExactAndALargeContentLengthStopsAtTheHeaders) {
    const size_t limit = HttpOptions{}.maxBodyBytes;
    server.Route("/exact", LocalHttpServer::Reply(200, "text/plain", std::string(limit, 'a')));
    server.Route("/over", LocalHttpServer::Reply(200, "text/plain", std::string(limit + 1, 'a')));
    // No Content-Length: only counting while the body arrives can stop it.
    server.Route(
        "/unsized",
        {"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(limit + 1, 'a'), false});
    // A declared 100 MiB and then silence: waiting for the body would end in a timeout.
    server.Route("/declared", {"HTTP/1.1 200 OK\r\nContent-Length: 104857600\r\n\r\n", true});

    HttpResult exact = Fetch("/exact");
    EXPECT_EQ(exact.kind, Kind::Ok) << exact.error;
    EXPECT_EQ(exact.body.size(), limit);
    HttpOptions patient;
    patient.totalTimeout = std::chrono::seconds(10);
    for (const char* path : {"/over", "/unsized", "/declared"}) {
        HttpResult r = Fetch(path, patient);
        EXPECT_EQ(r.kind, Kind::TooLarge) << path << ": " << r.error;
        EXPECT_TRUE(r.body.empty()) << path;
    }
}

TEST_F(HttpClientTest, ContentEncodingIsReportedAndTheBodyLeftAsSent) {
    const std::string gzipped("\x1f\x8b\x08\x00\x00\x00\x00\x00", 8);
    server.Route("/z",
                 LocalHttpServer::Reply(200, "text/html", gzipped, "Content-Encoding: gzip\r\n"));
    HttpResult r = Fetch("/z");
    EXPECT_EQ(r.kind, Kind::Ok) << r.error;
    EXPECT_EQ(r.contentEncoding, "gzip");
    EXPECT_EQ(r.body, gzipped);
}

TEST_F(HttpClientTest, StalledServerTimesOut) {
    server.Route("/slow", LocalHttpServer::Silence());
    HttpOptions quick;
    quick.totalTimeout = std::chrono::milliseconds(300);
    HttpResult r = Fetch("/slow", quick);
    EXPECT_EQ(r.kind, Kind::Timeout) << r.error;
    EXPECT_FALSE(r.error.empty());
}

TEST_F(HttpClientTest, NobodyListeningIsOffline) {
    uint16_t port = ClosedLoopbackPort();
    HttpRequest request = client->Get("http://127.0.0.1:" + std::to_string(port) + "/");
    ASSERT_TRUE(Await(*client, request));
    EXPECT_EQ(request.result().kind, Kind::Offline);
    EXPECT_FALSE(request.result().error.empty()) << "curl's own text";
}

TEST_F(HttpClientTest, HttpsToAPlainServerIsATlsError) {
    server.Route("/p", LocalHttpServer::Reply(200, "text/plain", "not tls"));
    HttpRequest request = client->Get("https://127.0.0.1:" + std::to_string(server.port()) + "/p");
    ASSERT_TRUE(Await(*client, request));
    EXPECT_EQ(request.result().kind, Kind::TlsError) << request.result().error;
    EXPECT_TRUE(request.result().body.empty());
}

TEST_F(HttpClientTest, DroppingTheHandleClosesTheConnectionAtOnce) {
    server.Route("/slow", LocalHttpServer::Silence());
    {
        HttpRequest request = client->Get(server.Url("/slow"));
        ASSERT_TRUE(PollUntil(*client, [&] { return server.requestCount() == 1; }));
        EXPECT_FALSE(request.done());
    }
    EXPECT_EQ(client->pendingCount(), 0u) << "released in the destructor, not at a later Poll";
    EXPECT_TRUE(PollUntil(*client, [&] { return server.closedByClient() == 1; }))
        << "the server sees the connection go without any further Poll";
}

TEST_F(HttpClientTest, AssigningANewRequestCancelsTheOldOne) {
    server.Route("/slow", LocalHttpServer::Silence());
    server.Route("/p", LocalHttpServer::Reply(200, "text/plain", "second"));
    HttpRequest request = client->Get(server.Url("/slow"));
    ASSERT_TRUE(PollUntil(*client, [&] { return server.requestCount() == 1; }));
    request = client->Get(server.Url("/p"));
    ASSERT_TRUE(Await(*client, request));
    EXPECT_EQ(request.result().body, "second");
    EXPECT_TRUE(PollUntil(*client, [&] { return server.closedByClient() == 1; }));
}

TEST_F(HttpClientTest, ClientGoingFirstCancelsItsRequests) {
    server.Route("/slow", LocalHttpServer::Silence());
    HttpRequest request = client->Get(server.Url("/slow"));
    ASSERT_TRUE(PollUntil(*client, [&] { return server.requestCount() == 1; }));
    client.reset();
    EXPECT_TRUE(request.done());
    EXPECT_EQ(request.result().kind, Kind::Cancelled);
    request.Cancel();  // on a finished request: nothing, and no client to call
}

TEST_F(HttpClientTest, EnvironmentProxiesNeverApplyToThisMachine) {
    // A proxy that does not exist: a request sent through it would fail.
    std::string deadProxy = "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort());
    ScopedEnv http("http_proxy", deadProxy), all("all_proxy", deadProxy), none("no_proxy", "");
    server.Route("/p", LocalHttpServer::Reply(200, "text/plain", "direct"));
    for (const std::string& host : {std::string("127.0.0.1"), std::string("localhost")}) {
        HttpRequest request =
            client->Get("http://" + host + ":" + std::to_string(server.port()) + "/p");
        ASSERT_TRUE(Await(*client, request));
        EXPECT_EQ(request.result().kind, Kind::Ok) << host << ": " << request.result().error;
    }
}

TEST_F(HttpClientTest, RefusedAddressKeepsSecretsOutOfTheResult) {
    HttpRequest request = client->Get("https://player:hunter2@127.0.0.1:1/policy");
    ASSERT_TRUE(Await(*client, request));
    const HttpResult& r = request.result();
    EXPECT_EQ(r.kind, Kind::Refused);
    EXPECT_EQ(r.finalUrl, "https://127.0.0.1:1/policy");
    EXPECT_EQ(r.error.find("hunter2"), std::string::npos);
}

}  // namespace
}  // namespace tt::test
