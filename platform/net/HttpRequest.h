#pragma once
// The handle of one HTTP request. Move-only; destroying it cancels and releases the transfer
// at once, so a task that ended or an owner that was destroyed never sees a late result.
//     HttpRequest page = HttpClient::Get().Get(url);
//     co_await WaitUntil{[&page] { return page.done(); }};
//     if (page.result().ok()) ...
#include <cstdint>
#include <memory>
#include <string>

#include "platform/net/HttpResult.h"

namespace tt {

class HttpClient;

namespace detail {
/// Shared by a handle and its client while the request runs.
struct HttpRequestState {
    HttpClient* client = nullptr;  ///< null once finished, cancelled or the client is gone
    uint64_t id = 0;
    std::string url;
    bool done = false;
    HttpResult result;
};
}  // namespace detail

class HttpRequest {
public:
    HttpRequest() = default;
    explicit HttpRequest(std::unique_ptr<detail::HttpRequestState> state);
    ~HttpRequest();
    HttpRequest(HttpRequest&& other) noexcept = default;
    /// Cancels the request this handle held before.
    HttpRequest& operator=(HttpRequest&& other) noexcept;
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    /// False for a default-made or moved-from handle.
    bool valid() const { return static_cast<bool>(state_); }
    /// True once the result is in (a Poll ended it, or it was cancelled).
    bool done() const { return state_ && state_->done; }
    /// Meaningful once done().
    const HttpResult& result() const;
    /// The address asked for, as given.
    const std::string& url() const;
    /// Stops the transfer now; the result becomes Cancelled. Nothing when already done.
    void Cancel();

private:
    std::unique_ptr<detail::HttpRequestState> state_;
};

}  // namespace tt
