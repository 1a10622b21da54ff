#include "CaptionTextBound.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ofTrueTypeFont.h"

CaptionTextBound boundCaptionText(const std::string& text, float width, float height, float lineHeight,
                                  const std::function<float(std::uint32_t, std::uint32_t)>& advance) {
    CaptionTextBound bound;
    if (!(lineHeight > 0.0f) || !std::isfinite(lineHeight) || !(width >= 0.0f) || !(height >= 0.0f)) {
        bound.text = text;
        return bound;
    }
    const double maxLines = std::floor(double(height) / lineHeight) + 2.0;
    const std::size_t perLine = static_cast<std::size_t>(std::ceil(8.0 * width / lineHeight)) + 1;
    const float reach = width + lineHeight;

    std::string& out = bound.text;
    std::size_t pos = 0;
    for (double lines = 0;; ++lines) {
        if (lines >= maxLines) {
            if (pos < text.size()) bound.cut = true;
            break;
        }
        const std::size_t newline = text.find('\n', pos);
        const std::size_t lineEnd = newline == std::string::npos ? text.size() : newline;
        // No code point takes more than four bytes: the slice holds every
        // code point the line can keep.
        const std::size_t sliceLength = std::min(lineEnd - pos, 4 * perLine);
        const std::vector<unsigned int> codes = ofUTF8ToCodePoints(text.substr(pos, sliceLength));
        float pen = 0.0f;
        std::uint32_t previous = 0;
        std::size_t kept = 0;
        for (; kept < codes.size() && kept < perLine && pen < reach; ++kept) {
            pen += advance(previous, codes[kept]);
            previous = codes[kept];
        }
        if (kept == codes.size() && sliceLength == lineEnd - pos) {
            out.append(text, pos, lineEnd - pos);
        } else {
            bound.cut = true;
            for (std::size_t i = 0; i < kept; ++i) out += ofUTF8FromCodePoint(codes[i]);
        }
        if (newline == std::string::npos) break;
        out += '\n';
        pos = newline + 1;
    }
    return bound;
}

std::size_t captionTextLength(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}
