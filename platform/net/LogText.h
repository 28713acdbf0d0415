#pragma once
// Text from outside (a downloaded page, an address, a library's error text) made safe for one
// line of the debug log: it can neither forge a line, drive the terminal, nor flood the file.
#include <cstddef>
#include <string>
#include <string_view>

namespace tt {

/// The bound on an excerpt of outside text in one log line.
inline constexpr size_t LOG_TEXT_MAX_BYTES = 2000;

/// `text` with control characters, backslashes, line separators and bytes that are not UTF-8
/// written as escapes (`\n`, `\\`, `\x1b`, `\u2028`), cut to at most `maxBytes` bytes without
/// splitting a character or an escape. Always valid UTF-8.
std::string LogEscape(std::string_view text, size_t maxBytes = LOG_TEXT_MAX_BYTES);

/// LogEscape(text, maxBytes) followed by the full size: "<text> (12345 bytes)".
std::string LogExcerpt(std::string_view text, size_t maxBytes = LOG_TEXT_MAX_BYTES);

}  // namespace tt
