/*
 * Decodes UTF-8 into code points in one forward pass that never gives up: a bad byte becomes a
 * replacement character and decoding resumes at the next byte.
 */
#include "platform/ui/Utf8.h"

namespace tt {

std::u32string DecodeUtf8(std::string_view text, int* malformed) {
    constexpr char32_t REPLACEMENT = 0xFFFD;
    std::u32string out;
    out.reserve(text.size());
    int bad = 0;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
        unsigned char b = byte(i);
        // The lead byte's high bits give the length. 0 stands for a stray continuation byte or a
        // lead of 0xF8 and above.
        int length = b < 0x80           ? 1
                     : (b >> 5) == 0x6  ? 2
                     : (b >> 4) == 0xE  ? 3
                     : (b >> 3) == 0x1E ? 4
                                        : 0;
        if (length == 1) {
            out.push_back(b);
            ++i;
            continue;
        }
        char32_t cp = length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = length != 0 && i + length <= n;
        for (int k = 1; ok && k < length; ++k) {
            unsigned char c = byte(i + k);
            if ((c & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // The smallest code point that needs each length. C0 80 decodes to 0, below 0x80, so it is
        // refused as overlong and yields two replacements, one per byte.
        static constexpr char32_t MIN_FOR_LENGTH[] = {0, 0, 0x80, 0x800, 0x10000};
        if (ok && (cp < MIN_FOR_LENGTH[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        if (!ok) {
            // Skip one byte only, so the next well-formed character still shows.
            out.push_back(REPLACEMENT);
            ++bad;
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(length);
    }
    if (malformed) *malformed = bad;
    return out;
}

}  // namespace tt
