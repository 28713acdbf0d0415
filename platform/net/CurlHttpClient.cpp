/*
 * Runs HTTP GET requests on libcurl's multi interface without blocking the caller. Begin prepares
 * a transfer, and repeated calls to Poll move the transfers along and collect the finished ones.
 * Each redirect is a hop of its own: StartHop gives the handle to curl, and HopDone reads the
 * outcome and either starts the next hop or ends the request. Results leave through End, which
 * frees the transfer before passing the result to Finish. The hops of a request share one
 * deadline, and each address is checked before its hop starts.
 */
#include "platform/net/CurlHttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <optional>
#include <vector>

#include "platform/core/Log.h"
#include "platform/net/HttpAddress.h"

namespace tt {
namespace {

using Clock = std::chrono::steady_clock;

/// Lets environment proxies apply to the network but never to this machine.
constexpr const char* NO_PROXY = "localhost,127.0.0.0/8,::1";

std::string Lower(std::string s) {
    // Goes through unsigned char because tolower is undefined for negative values, which bytes
    // above 127 are where char is signed.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Quotes are stripped along with white space, so a quoted charset comes out bare. Text made up of
// nothing else gives an empty string.
std::string Trim(std::string_view s) {
    size_t b = s.find_first_not_of(" \t\r\n\"");
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n\"");
    return std::string(s.substr(b, e - b + 1));
}

/// "text/HTML; Charset=\"UTF-8\"" -> "text/html", "utf-8".
void ParseContentType(std::string_view value, std::string& type, std::string& charset) {
    size_t semi = value.find(';');
    type = Lower(Trim(value.substr(0, semi)));
    charset.clear();
    // Each pass takes the text between two semicolons, and a later charset replaces an earlier
    // one. For plain "text/html" semi is npos: the whole value is the type and the loop doesn't
    // run.
    while (semi != std::string_view::npos) {
        size_t next = value.find(';', semi + 1);
        std::string_view param = value.substr(
            semi + 1, next == std::string_view::npos ? std::string_view::npos : next - semi - 1);
        size_t eq = param.find('=');
        if (eq != std::string_view::npos && Lower(Trim(param.substr(0, eq))) == "charset")
            charset = Lower(Trim(param.substr(eq + 1)));
        semi = next;
    }
}

// Tells certificate, handshake and TLS set-up failures apart from a lost network, which HopDone
// reports as Offline.
bool IsTlsFailure(CURLcode code) {
    switch (code) {
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_SSL_CLIENTCERT:
        case CURLE_USE_SSL_FAILED:
            return true;
        default:
            return false;
    }
}

}  // namespace

// curl holds raw pointers to this object: the callbacks' user data, the private pointer and the
// error buffer. It must therefore stay at one address while the handle lives, which is why it is
// allocated on its own and not moved.
struct CurlHttpClient::Transfer {
    State* request = nullptr;
    HttpOptions options;
    CURL* easy = nullptr;
    // curl uses this list without copying it, so it has to live as long as the handle does.
    curl_slist* resolve = nullptr;
    // Fixed once in Begin; redirects use up the same time instead of getting a fresh limit.
    Clock::time_point deadline;
    int redirects = 0;
    std::string body;
    bool tooLarge = false;
    std::string contentEncoding;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    /// Ended before reaching curl (a refused address); handed over at the next Poll.
    std::optional<HttpResult> early;

    static size_t Write(char* data, size_t size, size_t count, void* self) {
        auto& t = *static_cast<Transfer*>(self);
        size_t n = size * count;
        // Counted here as well as by MAXFILESIZE: a body without Content-Length is only
        // known to be too large while it arrives.
        if (t.body.size() + n > t.options.maxBodyBytes) {
            t.tooLarge = true;
            // Taking fewer bytes than offered makes curl stop with CURLE_WRITE_ERROR. The flag
            // then tells HopDone that the size was the reason.
            return 0;
        }
        t.body.append(data, n);
        return n;
    }

    // curl passes one whole header line per call, without a terminating zero, hence the view with
    // an explicit length.
    static size_t Header(char* data, size_t size, size_t count, void* self) {
        auto& t = *static_cast<Transfer*>(self);
        size_t n = size * count;
        std::string_view line(data, n);
        if (line.substr(0, 5) == "HTTP/") {
            t.contentEncoding.clear();  // each response of a hop (100 Continue too) starts over
        } else if (size_t colon = line.find(':');
                   colon != std::string_view::npos &&
                   Lower(std::string(line.substr(0, colon))) == "content-encoding") {
            t.contentEncoding = Trim(line.substr(colon + 1));
        }
        // Anything other than the full count would make curl abort the transfer.
        return n;
    }
};

bool CurlHttpClient::GlobalInit() {
    // The static initializer runs once per process however many clients are created. A failure is
    // remembered as well and not tried again.
    static const bool started = [] {
        // A peer closing a socket mid-send must not kill the game.
        std::signal(SIGPIPE, SIG_IGN);
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            log::Error("libcurl could not start: the network is off");
            return false;
        }
        const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
        if (!(info->features & CURL_VERSION_ASYNCHDNS))
            log::Error("libcurl {} resolves names synchronously: a lookup would block a frame",
                       info->version);
        return true;
    }();
    return started;
}

CurlHttpClient::CurlHttpClient() : CurlHttpClient(Config{}) {}

CurlHttpClient::CurlHttpClient(Config config) : config_(config) {
    GlobalInit();
    multi_ = curl_multi_init();
    if (!multi_) log::Error("curl_multi_init failed: every request ends offline");
}

// The easy handles have to leave the multi handle before it is cleaned up. Transfers still running
// are dropped here without a call to Finish.
CurlHttpClient::~CurlHttpClient() {
    for (auto& [id, t] : transfers_) Release(*t);
    transfers_.clear();
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void CurlHttpClient::Begin(State& request, const HttpOptions& options) {
    auto owned = std::make_unique<Transfer>();
    Transfer& t = *owned;
    transfers_[request.id] = std::move(owned);
    t.request = &request;
    t.options = options;
    t.deadline = Clock::now() + options.totalTimeout;

    HttpAddress address = HttpAddress::Check(request.url, config_.allowPlainHttpLoopback);
    HttpResult early;
    early.finalUrl = HttpAddress::WithoutUserInfo(request.url);
    if (!address.ok()) {
        early.kind = HttpResultKind::Refused;
        early.error = "address refused: " + address.reason();
        t.early = std::move(early);
        return;
    }
    // Without a multi handle no easy handle is made either, so the request takes the Offline path
    // below.
    t.easy = multi_ ? curl_easy_init() : nullptr;
    if (!t.easy) {
        early.kind = HttpResultKind::Offline;
        early.error = "curl could not start a transfer";
        t.early = std::move(early);
        return;
    }
    // An easy handle keeps its options from one run to the next, so redirects reuse what is set
    // here and StartHop sets just what differs per hop.
    CURL* e = t.easy;
    // Lets Poll get from a finished handle back to its transfer.
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
    // Keeps curl from using signals for its timeouts, which don't go well with threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    // Redirects are ours to follow: every hop goes through the address policy.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    // curl copies string options, so the temporary may end with this statement.
    curl_easy_setopt(e, CURLOPT_USERAGENT, UserAgent().c_str());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::Write);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::Header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBodyBytes));
    // This is the lowest version accepted, not the exact one; TLS 1.3 can still be negotiated.
    curl_easy_setopt(e, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 demands that the certificate matches the host name; the peer check above covers its chain
    // of issuers.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_PROXY_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_PROXY_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_NOPROXY, NO_PROXY);
    if (!options.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, options.caFile.c_str());
    for (const std::string& entry : options.resolve)
        t.resolve = curl_slist_append(t.resolve, entry.c_str());
    if (t.resolve) curl_easy_setopt(e, CURLOPT_RESOLVE, t.resolve);
    // No cookie engine, HSTS or alt-svc cache is switched on: nothing is kept between requests,
    // and no Accept-Encoding is sent, so the body arrives as the server stores it.
    StartHop(t, request.url, address.plainHttp());
}

void CurlHttpClient::StartHop(Transfer& t, const std::string& url, bool plainHttp) {
    auto remaining =
        std::chrono::duration_cast<std::chrono::milliseconds>(t.deadline - Clock::now());
    // The cast drops fractions, so 0.4 ms left counts as 0. That must not reach curl, where a
    // timeout of 0 means no limit.
    if (remaining.count() <= 0) {
        HttpResult timeout;
        timeout.kind = HttpResultKind::Timeout;
        timeout.finalUrl = HttpAddress::WithoutUserInfo(url);
        timeout.error = "the request took longer than its time limit";
        End(t, std::move(timeout));
        return;
    }
    // Clears what the previous hop left, so a redirect's own body or error text doesn't mix with
    // the final response.
    t.body.clear();
    t.tooLarge = false;
    t.contentEncoding.clear();
    t.errorBuffer[0] = '\0';
    const char* protocols = plainHttp ? "http,https" : "https";
    curl_easy_setopt(t.easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(t.easy, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(t.easy, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    curl_easy_setopt(t.easy, CURLOPT_TIMEOUT_MS, static_cast<long>(remaining.count()));
    // Connecting may not outlast the request: with 3000 ms left and a connect limit of 10000 ms,
    // curl gets 3000.
    curl_easy_setopt(t.easy, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::min(remaining, t.options.connectTimeout).count()));
    // This only registers the handle; the transfer advances when Poll calls curl_multi_perform.
    CURLMcode rc = curl_multi_add_handle(static_cast<CURLM*>(multi_), t.easy);
    if (rc != CURLM_OK) {
        HttpResult failed;
        failed.kind = HttpResultKind::Offline;
        failed.finalUrl = HttpAddress::WithoutUserInfo(url);
        failed.error = curl_multi_strerror(rc);
        End(t, std::move(failed));
    }
}

void CurlHttpClient::Poll() {
    if (transfers_.empty()) return;
    // Collected first because End erases from transfers_, which would break the loop that is
    // walking it.
    std::vector<Transfer*> early;
    for (auto& [id, t] : transfers_)
        if (t->early) early.push_back(t.get());
    for (Transfer* t : early) End(*t, std::move(*t->early));
    if (transfers_.empty()) return;

    auto* multi = static_cast<CURLM*>(multi_);
    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
        // Copied out now: the message belongs to curl and is no longer valid once HopDone removes
        // the handle.
        CURLcode code = msg->data.result;
        if (t) HopDone(*t, static_cast<int>(code));
    }
}

void CurlHttpClient::HopDone(Transfer& t, int rawCode) {
    auto code = static_cast<CURLcode>(rawCode);
    // A handle can't be added while it is still in the multi handle, so it comes out here in case
    // StartHop adds it again for a redirect.
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), t.easy);
    HttpResult r;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
    char* effective = nullptr;
    curl_easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &effective);
    r.finalUrl = HttpAddress::WithoutUserInfo(effective ? effective : "");
    char* type = nullptr;
    curl_easy_getinfo(t.easy, CURLINFO_CONTENT_TYPE, &type);
    if (type) ParseContentType(type, r.contentType, r.charset);
    r.contentEncoding = t.contentEncoding;

    if (code != CURLE_OK) {
        // curl doesn't fill the buffer for every failure; the general text for the code takes its
        // place.
        r.error = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(code);
        if (code == CURLE_OPERATION_TIMEDOUT) {
            r.kind = HttpResultKind::Timeout;
        } else if (code == CURLE_FILESIZE_EXCEEDED || (code == CURLE_WRITE_ERROR && t.tooLarge)) {
            r.kind = HttpResultKind::TooLarge;
            r.error =
                "the body is larger than " + std::to_string(t.options.maxBodyBytes) + " bytes";
        } else if (IsTlsFailure(code)) {
            r.kind = HttpResultKind::TlsError;
        } else if (code == CURLE_UNSUPPORTED_PROTOCOL || code == CURLE_URL_MALFORMAT) {
            r.kind = HttpResultKind::Refused;
        } else {
            r.kind = HttpResultKind::Offline;
        }
        End(t, std::move(r));
        return;
    }
    if (r.status >= 300 && r.status < 400) {
        char* next = nullptr;
        // With following switched off, curl gives the address it would have gone to, with a
        // relative Location already made absolute.
        curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &next);
        // A 3xx without a target, such as a 304, falls through and ends as HttpError.
        if (next) {
            // Copied because the text belongs to the handle, which StartHop reuses and End frees.
            std::string target(next);
            // Counted before the test: if the limit were 5, the fifth redirect would be followed
            // and the sixth would end the request.
            if (++t.redirects > HttpOptions::MAX_REDIRECTS) {
                r.kind = HttpResultKind::TooManyRedirects;
                r.error = "more than " + std::to_string(HttpOptions::MAX_REDIRECTS) + " redirects";
                End(t, std::move(r));
                return;
            }
            HttpAddress address = HttpAddress::Check(target, config_.allowPlainHttpLoopback);
            if (!address.ok()) {
                r.kind = HttpResultKind::Refused;
                r.error = "redirect to a refused address (" + address.reason() +
                          "): " + HttpAddress::WithoutUserInfo(target);
                End(t, std::move(r));
                return;
            }
            StartHop(t, target, address.plainHttp());
            return;
        }
    }
    // The body of an error response is not passed on; r.body is filled for 2xx alone.
    if (r.status < 200 || r.status >= 300) {
        r.kind = HttpResultKind::HttpError;
        r.error = "HTTP " + std::to_string(r.status);
        End(t, std::move(r));
        return;
    }
    r.kind = HttpResultKind::Ok;
    r.body = std::move(t.body);
    End(t, std::move(r));
}

// `result` is taken by value because it can come from the transfer itself, as `early` does, and
// the transfer is gone before Finish runs. Callers must not touch t afterwards.
void CurlHttpClient::End(Transfer& t, HttpResult result) {
    // Fetched first, since t can't be asked for it once it is erased.
    State& request = *t.request;
    Release(t);
    transfers_.erase(request.id);  // frees t
    // Comes last, when the map no longer holds this request, so a Begin or Abort that follows from
    // it finds the map up to date.
    Finish(request, std::move(result));
}

// Drops the transfer without calling Finish. A request that has already ended is no longer in the
// map, and the call does nothing.
void CurlHttpClient::Abort(State& request) {
    auto it = transfers_.find(request.id);
    if (it == transfers_.end()) return;
    Release(*it->second);
    transfers_.erase(it);
}

// Frees the handle before the resolve list it refers to, and clears both pointers so that a second
// call does nothing.
void CurlHttpClient::Release(Transfer& t) {
    if (t.easy) {
        // Removing a handle that is not in the multi handle is harmless.
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), t.easy);
        curl_easy_cleanup(t.easy);
        t.easy = nullptr;
    }
    if (t.resolve) {
        curl_slist_free_all(t.resolve);
        t.resolve = nullptr;
    }
}

}  // namespace tt
