#pragma once
// HTTP GET for the game: requests advance only inside Poll(), which the app calls once per
// frame before the updates, so nothing blocks a frame and no result arrives mid-update.
// Twins: NullHttpClient (no network) and ScriptedHttpClient (canned answers) for tests.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/net/HttpOptions.h"
#include "platform/net/HttpRequest.h"

namespace tt {

class HttpClient {
public:
    /// The process-wide client; a NullHttpClient until the app sets one.
    static HttpClient& Get();
    /// Replaces the process-wide client (null: a NullHttpClient). Requests of the old one end
    /// as Cancelled.
    static void Set(std::unique_ptr<HttpClient> client);
    /// "Tumbletown/<version>".
    static const std::string& UserAgent();

    HttpClient() = default;
    /// Ends every request still running as Cancelled.
    virtual ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    /// Starts a GET of `url`. It ends at a later Poll(), never before this returns.
    [[nodiscard]] HttpRequest Get(std::string url, HttpOptions options = {});
    /// Advances every transfer without waiting; once per frame, before the updates.
    virtual void Poll() = 0;
    /// Requests started and not yet ended.
    size_t pendingCount() const { return pending_.size(); }

protected:
    using State = detail::HttpRequestState;
    /// Takes up a new request; it must end through Finish() in a later Poll().
    virtual void Begin(State& request, const HttpOptions& options) = 0;
    /// Releases what Begin took for a request that has not ended; Finish is not called.
    virtual void Abort(State& request) = 0;
    /// Ends a request with its result.
    void Finish(State& request, HttpResult result);

private:
    friend class HttpRequest;
    void Cancel(State& request);

    uint64_t nextId_ = 1;
    std::map<uint64_t, State*> pending_;
};

}  // namespace tt
