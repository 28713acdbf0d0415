#pragma once
// What a finished HTTP request reports.
#include <string>

namespace tt {

enum class HttpResultKind {
    Ok,         ///< a 2xx answer with its body
    Offline,    ///< no answer: no network, failed lookup, refused or dropped connection
    Timeout,    ///< the connect or total time ran out
    HttpError,  ///< the server answered with an error status (or a redirect without a target)
    TooLarge,   ///< the body is larger than the request allows
    TooManyRedirects,  ///< more hops than the client follows
    TlsError,          ///< the certificate or the TLS handshake failed verification
    Refused,           ///< the address policy refused the address or one of its redirects
    Cancelled,         ///< the handle or the client went away first
};

/// "ok", "offline", "timeout", "http-error", "too-large", "too-many-redirects", "tls-error",
/// "refused", "cancelled".
const char* HttpResultKindName(HttpResultKind kind);

struct HttpResult {
    HttpResultKind kind = HttpResultKind::Offline;
    long status = 0;              ///< the last HTTP status seen, 0 without an answer
    std::string contentType;      ///< media type in lower case, without parameters ("text/html")
    std::string charset;          ///< the Content-Type charset in lower case, empty when none
    std::string contentEncoding;  ///< the answer's Content-Encoding, empty when none
    std::string body;             ///< empty unless the kind is Ok
    std::string finalUrl;         ///< the address the request ended at, without user info
    std::string error;            ///< curl's error text, "HTTP 404", or why the address was refused

    bool ok() const { return kind == HttpResultKind::Ok; }
};

}  // namespace tt
