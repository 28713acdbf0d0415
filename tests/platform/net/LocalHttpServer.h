#pragma once
// A plain-HTTP server on 127.0.0.1 for the client's tests: one thread, an ephemeral port,
// canned answers by path, every request recorded. Bounded everywhere: it stops in its
// destructor, and by itself 30 s after it started.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tt::test {

struct RecordedRequest {
    std::string method, target, version;
    std::vector<std::pair<std::string, std::string>> headers;

    /// The first header of that name (any case), or "" when absent.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
};

struct CannedResponse {
    /// Sent as it is: status line, headers, body.
    std::string raw;
    /// After sending `raw`, keep the connection open without a word more (a stalled server).
    bool hold = false;
};

class LocalHttpServer {
public:
    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    /// A complete answer with Content-Length and "Connection: close".
    static CannedResponse Reply(int status, const std::string& contentType, const std::string& body,
                                const std::string& extraHeaders = {});
    static CannedResponse Redirect(int status, const std::string& location);
    /// Reads the request and never answers.
    static CannedResponse Silence() { return {{}, true}; }

    /// Answers `path` (the request target, query included) with `response`; unknown paths get 404.
    void Route(const std::string& path, CannedResponse response);

    uint16_t port() const { return port_; }
    std::string Url(const std::string& path) const;
    bool running() const { return port_ != 0; }

    std::vector<RecordedRequest> requests() const;
    size_t requestCount() const;
    /// Held connections that the client closed.
    int closedByClient() const { return closedByClient_.load(); }

private:
    void Run();
    void Serve(int fd);

    int listenFd_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> closedByClient_{0};
    mutable std::mutex mutex_;
    std::map<std::string, CannedResponse> routes_;
    std::vector<RecordedRequest> requests_;
    std::vector<int> held_;  // server thread only
    std::thread thread_;
};

/// A loopback port that nothing listens on (bound, then closed).
uint16_t ClosedLoopbackPort();

}  // namespace tt::test
