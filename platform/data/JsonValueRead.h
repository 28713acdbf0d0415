#pragma once
// The plain-value checks shared by the template loader and the description reader. Private to
// platform/data: only its .cpp files include this header, so nlohmann stays out of the rest.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>

namespace tt::jsonread {

using json = nlohmann::json;

/// A value as it appears in the file, cut short for an error line.
inline std::string Quote(const json& v) {
    std::string text = v.dump();
    return text.size() > 60 ? text.substr(0, 57) + "..." : text;
}

/// Reads a number that fits `T` (whole for integral `T`, finite for floating `T`); otherwise
/// calls `error(at, expected)` and leaves `out` alone.
template <class T, class Error>
bool Number(const json& v, const std::string& at, T& out, Error&& error) {
    if constexpr (std::is_integral_v<T>) {
        if (!v.is_number_integer()) {
            error(at, "a whole number, not " + Quote(v));
            return false;
        }
        const bool inRange = v.is_number_unsigned()
                                 ? v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<T>::max())
                                 : v.get<int64_t>() >= std::numeric_limits<T>::min() &&
                                       v.get<int64_t>() <= std::numeric_limits<T>::max();
        if (!inRange) {
            error(at, "a whole number in range, not " + Quote(v));
            return false;
        }
        out = static_cast<T>(v.get<int64_t>());
    } else {
        if (!v.is_number()) {
            error(at, "a number, not " + Quote(v));
            return false;
        }
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::abs(d) > static_cast<double>(std::numeric_limits<T>::max())) {
            error(at, "a finite number, not " + Quote(v));
            return false;
        }
        out = static_cast<T>(d);
    }
    return true;
}

/// Reads an array of exactly `n` (at most 4) numbers into `out`, all or nothing.
template <class Error>
bool Floats(const json& v, const std::string& at, float* out, size_t n, Error&& error) {
    if (!v.is_array() || v.size() != n) {
        error(at, std::to_string(n) + " numbers, not " + Quote(v));
        return false;
    }
    float tmp[4];
    for (size_t i = 0; i < n; ++i)
        if (!Number(v[i], at + "/" + std::to_string(i), tmp[i], error)) return false;
    std::copy(tmp, tmp + n, out);
    return true;
}

}  // namespace tt::jsonread
