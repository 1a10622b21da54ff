/*
 * Cleans a string for XML one position at a time. charLength measures the well-formed character
 * starting at a position, and ofXmlSafeText copies that whole character or, where none starts,
 * drops a single byte and tries again at the next one.
 */
#include "ofXmlSafeText.h"

namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the well-formed XML character starting at text[i], or 0.
std::size_t charLength(const std::string& text, std::size_t i) {
    const std::size_t left = text.size() - i;
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char lead = at(0);
    if (lead < 0x20) return (lead == '\t' || lead == '\n' || lead == '\r') ? 1 : 0;
    if (lead < 0x80) return 1;

    std::size_t length;
    // For example, ED A0 80 would encode a surrogate, so after ED the top bound drops to 9F and
    // that sequence is rejected.
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
        return 0;
    }
    // `left` counts the bytes from i to the end, so a sequence cut off by the string's end gives
    // 0.
    if (left < length) return 0;
    if (at(1) < low || at(1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (!isContinuation(at(k))) return 0;
    }
    // U+FFFE and U+FFFF are not XML characters.
    if (lead == 0xEF && at(1) == 0xBF && (at(2) == 0xBE || at(2) == 0xBF)) return 0;
    return length;
}

}  // namespace

std::string ofXmlSafeText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t length = charLength(text, i);
        if (length == 0) {
            // Only one byte goes: for C3 41, C3 fails, then 41 is kept as "A".
            ++i;
            continue;
        }
        out.append(text, i, length);
        i += length;
    }
    return out;
}
