// The real client over TLS, against `openssl s_server` on 127.0.0.1 with a certificate made
// for the test. Names reach the server through the resolve override, never a lookup.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LocalHttpServer.h"
#include "NetTestSupport.h"
#include "platform/net/CurlHttpClient.h"

namespace tt::test {
namespace {

namespace fs = std::filesystem;
using Kind = HttpResultKind;

// The same name goes into the certificate, the URL and the resolve entry. If the URL and the
// certificate differ, host verification fails, which one test below brings about on purpose.
constexpr const char* NAME = "tumbletown.test";

// Looks through the PATH directories in order for an executable file of that name, without
// starting a process. An unset PATH falls back to the two usual directories.
bool HaveCommand(const char* name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // With `<=`, the part after the last colon gets its turn too. For "/usr/bin:/bin" (13
    // characters) start is 0, then 9, then 14, which ends the loop.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

/// Runs a command to its end with its output thrown away; its exit status.
int RunQuiet(const std::vector<std::string>& argv, const fs::path& dir) {
    pid_t pid = ::fork();
    if (pid == 0) {
        // Each failure in the child leaves through _exit, so the copy of the test runner neither
        // runs on nor flushes the stdio buffers it inherited.
        if (::chdir(dir.c_str()) != 0) ::_exit(127);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        // execvp wants an array of char* ended by a null pointer. The pointers borrow from `argv`,
        // which stays alive until the new program replaces this one.
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal has no exit status. -1 keeps that case apart from 0, so the caller
    // counts it as a failure.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// `timeout 20 openssl s_server -HTTP` in `dir`: serves the files there, each holding a whole
/// HTTP answer, for `accepts` connections.
class TlsServer {
public:
    // Returns once the port is known, the server's output has ended, or 10 s have passed. Without
    // a port, port() stays 0, and each test asserts on that before fetching.
    TlsServer(const fs::path& dir, int accepts) {
        int out[2];
        if (::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(out[0]);
            ::dup2(out[1], STDOUT_FILENO);
            std::freopen("/dev/null", "w", stderr);
            if (::chdir(dir.c_str()) != 0) ::_exit(127);
            std::string n = std::to_string(accepts);
            ::execlp("timeout", "timeout", "20", "openssl", "s_server", "-accept", "127.0.0.1:0",
                     "-HTTP", "-naccept", n.c_str(), "-cert", "cert.pem", "-key", "key.pem",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        // With the parent's write end closed above, a server that dies early shows up as end of
        // file in the loop below, instead of using up the whole 10 s.
        fd_ = out[0];
        // The port comes in the "ACCEPT 127.0.0.1:PORT" line.
        std::string text;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (port_ == 0 && std::chrono::steady_clock::now() < end) {
            pollfd p{fd_, POLLIN, 0};
            // The short wait brings the loop back to its deadline check even when the server
            // prints nothing.
            if (::poll(&p, 1, 50) <= 0) continue;
            char buffer[256];
            ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0) break;
            text.append(buffer, static_cast<size_t>(n));
            size_t at = text.find("ACCEPT 127.0.0.1:");
            if (at != std::string::npos && text.find('\n', at) != std::string::npos)
                port_ = static_cast<uint16_t>(std::atoi(text.c_str() + at + 17));
        }
    }
    ~TlsServer() {
        // `pid_` is the `timeout` process, which passes SIGTERM on to openssl. Until waitpid reaps
        // it the pid can't be reused, so the signal can't hit a stranger even if the server has
        // already ended.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would signal the same process and close the same descriptor a second time.
    TlsServer(const TlsServer&) = delete;
    TlsServer& operator=(const TlsServer&) = delete;

    uint16_t port() const { return port_; }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    // 0 means that the server never reported a port.
    uint16_t port_ = 0;
};

struct HttpTlsTest : ::testing::Test {
    // Static, so that one directory and one certificate serve the whole suite.
    static inline fs::path dir;
    static inline bool ready = false;

    static void SetUpTestSuite() {
        if (!HaveCommand("openssl") || !HaveCommand("timeout")) return;
        // mkdtemp replaces the six X in place, so it needs a writable string that ends with them.
        std::string pattern = (fs::temp_directory_path() / "tt-tls-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return;
        // Set only after the directory exists, so an empty `dir` tells the teardown that there is
        // nothing to remove.
        dir = pattern;
        // A self-signed certificate for the test name and 127.0.0.1, trusted only by the test.
        int rc = RunQuiet({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                           "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", "key.pem", "-out",
                           "cert.pem", "-days", "1", "-subj", std::string("/CN=") + NAME, "-addext",
                           std::string("subjectAltName=DNS:") + NAME + ",IP:127.0.0.1"},
                          dir);
        // The temporary stream closes at the end of the statement, so the page is on disk before a
        // server starts. It has no Content-Length: the end of the connection ends the body.
        std::ofstream(dir / "page", std::ios::binary)
            << "HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<p>secure</p>";
        ready = rc == 0 && fs::exists(dir / "cert.pem");
    }
    static void TearDownTestSuite() {
        // The error_code overload keeps a failed cleanup from throwing out of the teardown.
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }

    void SetUp() override {
        if (!HaveCommand("openssl")) GTEST_SKIP() << "openssl not found: TLS cases skipped";
        ASSERT_TRUE(ready) << "openssl could not make the test certificate";
    }

    std::string Url(uint16_t port, const char* host, const char* path) const {
        return "https://" + std::string(host) + ":" + std::to_string(port) + path;
    }
    HttpOptions Trusting(uint16_t port, const char* host = NAME) const {
        HttpOptions o;
        o.caFile = (dir / "cert.pem").string();
        o.resolve = {std::string(host) + ":" + std::to_string(port) + ":127.0.0.1"};
        return o;
    }
    HttpResult Fetch(CurlHttpClient& client, const std::string& url, const HttpOptions& options) {
        HttpRequest request = client.Get(url, options);
        // An expectation, not an assertion: a fatal one can't be used in a function that returns a
        // value.
        EXPECT_TRUE(Await(client, request)) << url << " never ended";
        return request.result();
    }
};

TEST_F(HttpTlsTest, VerifiedPageArrivesByNameAndByAddress) {
    TlsServer server(dir, 2);
    ASSERT_NE(server.port(), 0) << "openssl s_server did not start";
    CurlHttpClient client;
    HttpResult byName = Fetch(client, Url(server.port(), NAME, "/page"), Trusting(server.port()));
    EXPECT_EQ(byName.kind, Kind::Ok) << byName.error;
    EXPECT_EQ(byName.body, "<p>secure</p>");
    // The charset parameter in the page's header is not part of contentType.
    EXPECT_EQ(byName.contentType, "text/html");

    CurlHttpClient fresh;  // a new connection for the second accept
    // This URL passes because the certificate also lists IP:127.0.0.1. The resolve entry names
    // another host and plays no part.
    HttpResult byAddress =
        Fetch(fresh, Url(server.port(), "127.0.0.1", "/page"), Trusting(server.port()));
    EXPECT_EQ(byAddress.kind, Kind::Ok) << byAddress.error;
}

TEST_F(HttpTlsTest, UntrustedCertificateIsATlsError) {
    TlsServer server(dir, 1);
    ASSERT_NE(server.port(), 0);
    CurlHttpClient client;
    HttpOptions systemStore = Trusting(server.port());
    // Only the trust is taken away. The resolve entry stays, so the client still reaches the
    // server and fails on the certificate.
    systemStore.caFile.clear();
    HttpResult r = Fetch(client, Url(server.port(), NAME, "/page"), systemStore);
    EXPECT_EQ(r.kind, Kind::TlsError) << r.error;
    EXPECT_TRUE(r.body.empty());
}

TEST_F(HttpTlsTest, CertificateForAnotherNameIsATlsError) {
    TlsServer server(dir, 1);
    ASSERT_NE(server.port(), 0);
    CurlHttpClient client;
    // The certificate is trusted and the name leads to the server, so the name mismatch alone can
    // cause the error.
    HttpResult r = Fetch(client, Url(server.port(), "other.test", "/page"),
                         Trusting(server.port(), "other.test"));
    EXPECT_EQ(r.kind, Kind::TlsError) << "host verification is always on: " << r.error;
    EXPECT_TRUE(r.body.empty());
}

TEST_F(HttpTlsTest, SecurePageRedirectingToPlainHttpIsRefused) {
    LocalHttpServer plain;
    ASSERT_TRUE(plain.running());
    // If the client did follow the redirect, it would find a real page here, and both the body and
    // the request count would show it.
    plain.Route("/page", LocalHttpServer::Reply(200, "text/html", "<p>altered</p>"));
    // Written before the TLS server starts, and only now, because the Location needs the port of
    // the plain server.
    std::ofstream(dir / "downgrade", std::ios::binary | std::ios::trunc)
        << "HTTP/1.0 302 Found\r\nLocation: " << plain.Url("/page") << "\r\n\r\n";
    TlsServer server(dir, 1);
    ASSERT_NE(server.port(), 0);
    CurlHttpClient client;  // the shipped setting: no plain http at all
    HttpResult r = Fetch(client, Url(server.port(), NAME, "/downgrade"), Trusting(server.port()));
    EXPECT_EQ(r.kind, Kind::Refused) << r.error;
    EXPECT_TRUE(r.body.empty());
    EXPECT_EQ(plain.requestCount(), 0u) << "the plain hop is never requested";
}

}  // namespace
}  // namespace tt::test
