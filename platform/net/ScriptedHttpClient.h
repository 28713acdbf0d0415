#pragma once
// Canned answers for component tests: each address gets the result scripted for it after a
// given number of polls. Applies the same address policy as the real client, so a refused
// address never counts as a request.
#include <map>
#include <string>
#include <vector>

#include "platform/net/HttpClient.h"

namespace tt {

class ScriptedHttpClient : public HttpClient {
public:
    /// A request that passed the address policy.
    struct Sent {
        std::string url;
        HttpOptions options;
        bool cancelled = false;  ///< its handle went away (or it was cancelled) before it ended
        bool ended = false;
    };

    explicit ScriptedHttpClient(bool allowPlainHttpLoopback = false)
        : allowPlainHttpLoopback_(allowPlainHttpLoopback) {}
    ~ScriptedHttpClient() override = default;

    /// Requests of `url` end with `result` on the `afterPolls`-th Poll after they start (at
    /// least the next one). An empty finalUrl becomes the address asked for. Unscripted
    /// addresses end as Offline, "no scripted answer".
    void Script(std::string url, HttpResult result, int afterPolls = 1);
    /// Every request that reached the "network", in order.
    const std::vector<Sent>& sent() const { return sent_; }
    /// Requests ended by the address policy, without reaching the "network".
    int refusedCount() const { return refused_; }

    void Poll() override;

protected:
    void Begin(State& request, const HttpOptions& options) override;
    void Abort(State& request) override;

private:
    struct Running {
        State* request;
        size_t sentIndex;  ///< into sent_, or SIZE_MAX for a refused one
        int pollsLeft;
        HttpResult result;
    };

    bool allowPlainHttpLoopback_;
    std::map<std::string, std::pair<HttpResult, int>> scripts_;
    std::vector<Sent> sent_;
    std::vector<Running> running_;
    int refused_ = 0;
};

}  // namespace tt
