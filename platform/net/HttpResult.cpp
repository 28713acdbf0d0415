/*
 * Maps each result kind to a fixed lower-case name; the strings are literals, so callers never
 * free them.
 */
#include "platform/net/HttpResult.h"

namespace tt {

const char* HttpResultKindName(HttpResultKind kind) {
    switch (kind) {
        case HttpResultKind::Ok:
            return "ok";
        case HttpResultKind::Offline:
            return "offline";
        case HttpResultKind::Timeout:
            return "timeout";
        case HttpResultKind::HttpError:
            return "http-error";
        case HttpResultKind::TooLarge:
            return "too-large";
        case HttpResultKind::TooManyRedirects:
            return "too-many-redirects";
        case HttpResultKind::TlsError:
            return "tls-error";
        case HttpResultKind::Refused:
            return "refused";
        case HttpResultKind::Cancelled:
            return "cancelled";
    }
    // Reached only by a value outside the enumerators; without a default case, compilers can warn
    // about an unhandled kind.
    return "unknown";
}

}  // namespace tt
