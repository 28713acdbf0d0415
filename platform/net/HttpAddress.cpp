/*
 * Decides whether an address may be fetched and strips addresses for logs. Check runs curl's URL
 * parser, then tests scheme, user info, host and plain http in that order; the first rule broken
 * fills reason_, and an empty reason_ means accepted. WithoutUserInfo cuts the raw text without
 * the parser, so it also works on addresses Check refuses.
 */
#include "platform/net/HttpAddress.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/net/LogText.h"

namespace tt {
namespace {

struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

/// One part of a parsed address; empty when the address has none.
std::string Part(CURLU* url, CURLUPart part) {
    char* value = nullptr;
    if (curl_url_get(url, part, &value, 0) != CURLUE_OK || !value) return {};
    // The string belongs to curl, so it is copied before curl_free.
    std::string out(value);
    curl_free(value);
    return out;
}

std::string Lower(std::string s) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

HttpAddress HttpAddress::Check(std::string_view url, bool allowPlainHttpLoopback) {
    HttpAddress a;
    if (url.empty()) {
        a.reason_ = "empty address";
        return a;
    }
    if (url.size() > MAX_LENGTH) {
        a.reason_ = "address longer than " + std::to_string(MAX_LENGTH) + " bytes";
        return a;
    }
    std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    if (!parsed) {
        a.reason_ = "out of memory";
        return a;
    }
    // No scheme guessing and no default scheme: "example.com/x" is not an address here.
    std::string text(url);
    CURLUcode rc =
        curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME);
    if (rc != CURLUE_OK) {
        a.reason_ = std::string("not a valid address: ") + curl_url_strerror(rc);
        return a;
    }
    a.scheme_ = Lower(Part(parsed.get(), CURLUPART_SCHEME));
    a.host_ = Part(parsed.get(), CURLUPART_HOST);
    a.loopback_ = IsLoopbackHost(a.host_);
    if (a.scheme_ != "https" && a.scheme_ != "http") {
        a.reason_ = "scheme \"" + LogEscape(a.scheme_, 40) + "\" is not https";
    } else if (!Part(parsed.get(), CURLUPART_USER).empty() ||
               !Part(parsed.get(), CURLUPART_PASSWORD).empty() ||
               !Part(parsed.get(), CURLUPART_OPTIONS).empty()) {
        a.reason_ = "user info in the address";
    } else if (a.host_.empty()) {
        a.reason_ = "no host";
    } else if (a.scheme_ == "http" && !(allowPlainHttpLoopback && a.loopback_)) {
        a.reason_ =
            allowPlainHttpLoopback ? "plain http to a host other than this machine" : "plain http";
    }
    return a;
}

bool HttpAddress::IsLoopbackHost(std::string_view host) {
    std::string h = Lower(std::string(host));
    if (h == "localhost") return true;
    // An IPv6 host in a URL has brackets, which inet_pton rejects: "[::1]" becomes "::1".
    if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
    in_addr v4{};
    if (inet_pton(AF_INET, h.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, h.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

std::string HttpAddress::WithoutUserInfo(std::string_view url) {
    std::string out(url.substr(0, std::min(url.size(), MAX_LENGTH)));
    size_t start = out.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    size_t end = out.find_first_of("/?#", start);
    if (end == std::string::npos) end = out.size();
    size_t at = out.rfind('@', end == 0 ? 0 : end - 1);
    if (at != std::string::npos && at >= start && at < end) out.erase(start, at + 1 - start);
    return out;
}

std::string HttpAddress::ForLog(std::string_view url) {
    return LogEscape(WithoutUserInfo(url));
}

}  // namespace tt
