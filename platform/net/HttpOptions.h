#pragma once
// How one request may go: its time limits and body bound, and the test-only trust settings.
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace tt {

struct HttpOptions {
    /// Redirects followed at most; each hop is checked by the address policy.
    static constexpr int MAX_REDIRECTS = 5;

    std::chrono::milliseconds connectTimeout{10'000};
    /// For the whole request, redirects included.
    std::chrono::milliseconds totalTimeout{20'000};
    /// A larger body (or a larger Content-Length) ends the request as TooLarge.
    size_t maxBodyBytes = 1024 * 1024;

    // Test-only: a CA bundle to trust instead of the system's, and "host:port:address" name
    // overrides so tests reach a local server by name without a lookup.
    std::string caFile;
    std::vector<std::string> resolve;
};

}  // namespace tt
