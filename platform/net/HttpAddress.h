#pragma once
// Which addresses the game may fetch: https anywhere, plain http only to this machine and only
// when the test setting allows it. Checked on the first address and on every redirect.
#include <cstddef>
#include <string>
#include <string_view>

namespace tt {

class HttpAddress {
public:
    /// Longer addresses are refused: nothing the game fetches needs one, and they end in logs.
    static constexpr size_t MAX_LENGTH = 2000;

    /// Parses `url` with curl's URL parser and applies the policy.
    static HttpAddress Check(std::string_view url, bool allowPlainHttpLoopback);

    /// localhost, 127.0.0.0/8 or ::1 (with or without brackets).
    static bool IsLoopbackHost(std::string_view host);

    /// `url` cut to MAX_LENGTH bytes with any user info ("name:secret@") removed. Safe on any
    /// input, including addresses the parser refuses.
    static std::string WithoutUserInfo(std::string_view url);
    /// WithoutUserInfo(url) escaped for a log line.
    static std::string ForLog(std::string_view url);

    bool ok() const { return reason_.empty(); }
    /// Why the address was refused; empty when it is accepted.
    const std::string& reason() const { return reason_; }
    /// Lower case ("https", "http").
    const std::string& scheme() const { return scheme_; }
    const std::string& host() const { return host_; }
    bool loopback() const { return loopback_; }
    /// An accepted plain-http address (allowed loopback under the test setting).
    bool plainHttp() const { return ok() && scheme_ == "http"; }

private:
    std::string reason_;
    std::string scheme_;
    std::string host_;
    bool loopback_ = false;
};

}  // namespace tt
