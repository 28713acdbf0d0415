/*
 * Keeps the process-wide client and the bookkeeping shared by all clients. Get registers a request
 * in pending_ and hands it to the derived Begin; it leaves through Finish, directly or by way of
 * Cancel. pending_ holds plain pointers, since the handle owns the state.
 */
#include "platform/net/HttpClient.h"

#include "platform/net/HttpAddress.h"
#include "platform/net/NullHttpClient.h"

#ifndef TT_VERSION
#define TT_VERSION "dev"
#endif

namespace tt {
namespace {

std::unique_ptr<HttpClient>& Slot() {
    static std::unique_ptr<HttpClient> client;
    return client;
}

}  // namespace

HttpClient& HttpClient::Get() {
    auto& slot = Slot();
    // Also covers Set(nullptr), which leaves the slot empty until the next call.
    if (!slot) slot = std::make_unique<NullHttpClient>();
    return *slot;
}

void HttpClient::Set(std::unique_ptr<HttpClient> client) {
    // The old client goes first, so its requests are cancelled before the new one exists.
    Slot().reset();
    Slot() = std::move(client);
}

const std::string& HttpClient::UserAgent() {
    static const std::string agent = std::string("Tumbletown/") + TT_VERSION;
    return agent;
}

HttpClient::~HttpClient() {
    // The derived client has released its transfers already; only the handles remain.
    for (auto& [id, state] : pending_) {
        // With client null, a handle that outlives this object no longer calls into it when
        // cancelled or destroyed.
        state->client = nullptr;
        state->done = true;
        state->result = HttpResult{};
        state->result.kind = HttpResultKind::Cancelled;
        state->result.finalUrl = HttpAddress::WithoutUserInfo(state->url);
        state->result.error = "the HTTP client was shut down";
    }
}

HttpRequest HttpClient::Get(std::string url, HttpOptions options) {
    auto state = std::make_unique<State>();
    state->client = this;
    state->id = nextId_++;
    state->url = std::move(url);
    // The state lives on the heap, so this pointer stays valid when the handle is moved.
    pending_[state->id] = state.get();
    Begin(*state, options);
    return HttpRequest(std::move(state));
}

void HttpClient::Finish(State& request, HttpResult result) {
    pending_.erase(request.id);
    request.client = nullptr;
    request.done = true;
    request.result = std::move(result);
}

void HttpClient::Cancel(State& request) {
    // Abort comes first, so the derived client drops its pointer before the handle may free the
    // state.
    Abort(request);
    HttpResult cancelled;
    cancelled.kind = HttpResultKind::Cancelled;
    cancelled.finalUrl = HttpAddress::WithoutUserInfo(request.url);
    cancelled.error = "cancelled";
    Finish(request, std::move(cancelled));
}

}  // namespace tt
