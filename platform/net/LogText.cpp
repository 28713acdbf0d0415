/*
 * Turns outside text into bounded, escaped log text. LogEscape walks the input one UTF-8 sequence
 * at a time: Utf8Length measures and decodes it, EscapeCodePoint supplies an escape if needed, and
 * undecodable bytes are written in hex.
 */
#include "platform/net/LogText.h"

#include <fmt/format.h>

#include <cstdint>

namespace tt {
namespace {

/// Length of the valid UTF-8 sequence at the start of `s`, 0 when it is not one.
size_t Utf8Length(std::string_view s, uint32_t& codePoint) {
    auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
    uint8_t b0 = byte(0);
    size_t length;
    uint32_t min;
    if (b0 < 0x80) {
        codePoint = b0;
        return 1;
    } else if ((b0 & 0xe0) == 0xc0) {
        // min is the smallest code point that needs this length, used below to reject overlong
        // forms. For 0xc3 0xa9 the lead gives 3, then (3 << 6) | 0x29 is 0xe9, which passes 0x80.
        length = 2, min = 0x80, codePoint = b0 & 0x1fu;
    } else if ((b0 & 0xf0) == 0xe0) {
        length = 3, min = 0x800, codePoint = b0 & 0x0fu;
    } else if ((b0 & 0xf8) == 0xf0) {
        length = 4, min = 0x10000, codePoint = b0 & 0x07u;
    } else {
        return 0;
    }
    if (s.size() < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (byte(i) & 0x3fu);
    }
    // Overlong forms, surrogates and values past Unicode are not UTF-8.
    if (codePoint < min || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
        return 0;
    return length;
}

std::string EscapeCodePoint(uint32_t c) {
    switch (c) {
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        case '\\':
            // Doubled so that a backslash followed by n in the input differs from an escaped
            // newline.
            return "\\\\";
        default:
            break;
    }
    if (c < 0x20 || c == 0x7f) return fmt::format("\\x{:02x}", c);
    // C1 controls (some terminals read U+009B as an escape) and the Unicode line breaks.
    if ((c >= 0x80 && c <= 0x9f) || c == 0x2028 || c == 0x2029) return fmt::format("\\u{:04x}", c);
    // Empty tells LogEscape to copy the original bytes.
    return {};
}

}  // namespace

std::string LogEscape(std::string_view text, size_t maxBytes) {
    std::string out;
    out.reserve(std::min(text.size(), maxBytes));
    size_t i = 0;
    while (i < text.size()) {
        uint32_t codePoint = 0;
        size_t length = Utf8Length(text.substr(i), codePoint);
        std::string piece;
        if (length == 0) {
            piece = fmt::format("\\x{:02x}", static_cast<uint8_t>(text[i]));
            // Skips one byte only, so valid text right after a broken sequence is still decoded.
            length = 1;
        } else {
            piece = EscapeCodePoint(codePoint);
            if (piece.empty()) piece.assign(text.substr(i, length));
        }
        // Counts escaped bytes: 0x1b needs four, so with three left the loop stops.
        if (out.size() + piece.size() > maxBytes) break;
        out += piece;
        i += length;
    }
    return out;
}

std::string LogExcerpt(std::string_view text, size_t maxBytes) {
    // The size is that of the unescaped input, and this suffix comes on top of maxBytes.
    return fmt::format("{} ({} bytes)", LogEscape(text, maxBytes), text.size());
}

}  // namespace tt
