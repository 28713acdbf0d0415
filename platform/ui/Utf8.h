#pragma once
#include <string>
#include <string_view>

namespace tt {

/// Code points of UTF-8 text. Every byte that does not start a well-formed sequence (and
/// overlong forms, surrogates, values past U+10FFFF) becomes U+FFFD; `malformed` counts them.
std::u32string DecodeUtf8(std::string_view text, int* malformed = nullptr);

}  // namespace tt
