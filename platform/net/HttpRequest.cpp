/*
 * Ties a request's lifetime to its handle: destroying or overwriting the handle cancels whatever
 * still runs.
 */
#include "platform/net/HttpRequest.h"

#include "platform/net/HttpClient.h"

namespace tt {

HttpRequest::HttpRequest(std::unique_ptr<detail::HttpRequestState> state)
    : state_(std::move(state)) {}

HttpRequest::~HttpRequest() {
    Cancel();
}

HttpRequest& HttpRequest::operator=(HttpRequest&& other) noexcept {
    if (this != &other) {
        // Must precede the assignment, which frees the old state while the client may still point
        // to it.
        Cancel();
        state_ = std::move(other.state_);
    }
    return *this;
}

const HttpResult& HttpRequest::result() const {
    static const HttpResult none{HttpResultKind::Cancelled, 0, {}, {}, {}, {}, {}, "no request"};
    return state_ ? state_->result : none;
}

const std::string& HttpRequest::url() const {
    static const std::string none;
    return state_ ? state_->url : none;
}

void HttpRequest::Cancel() {
    // Finish clears client, so a finished request keeps its result.
    if (state_ && state_->client) state_->client->Cancel(*state_);
}

}  // namespace tt
