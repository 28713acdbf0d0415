#pragma once
// Helpers shared by the client's tests: pumping Poll() the way frames would, and setting an
// environment variable for a scope.
#include <chrono>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "platform/net/HttpClient.h"

namespace tt {
/// Kinds print by name in failure messages.
inline void PrintTo(HttpResultKind kind, std::ostream* os) {
    *os << HttpResultKindName(kind);
}
}  // namespace tt

namespace tt::test {

/// Polls `client` about once a millisecond until `request` is done; false when `limit` ran out.
inline bool Await(HttpClient& client, const HttpRequest& request,
                  std::chrono::milliseconds limit = std::chrono::seconds(15)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!request.done() && std::chrono::steady_clock::now() < end) {
        client.Poll();
        if (!request.done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return request.done();
}

/// Polls until `condition` holds; false when `limit` ran out.
template <class F>
bool PollUntil(HttpClient& client, F condition,
               std::chrono::milliseconds limit = std::chrono::seconds(15)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!condition() && std::chrono::steady_clock::now() < end) {
        client.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::string& value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) old_ = old;
        setenv(name_.c_str(), value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_.c_str(), old_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

}  // namespace tt::test
