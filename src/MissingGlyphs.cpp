/*
 * Builds the log line that names the characters a font lacks, asking the caller's glyph check once
 * per distinct code point.
 */
#include "MissingGlyphs.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>
#include <vector>

#include "ofTrueTypeFont.h"

std::string missingGlyphsLine(const std::string& text, const std::function<bool(std::uint32_t)>& hasGlyph) {
    std::vector<std::uint32_t> missing;
    std::unordered_set<std::uint32_t> seen;
    for (std::uint32_t cp : ofUTF8ToCodePoints(text)) {
        // The code point goes into the seen set before the glyph check, so a repeated character is
        // checked and listed only once; codes below 32 never enter the set.
        if (cp < 32 || !seen.insert(cp).second) continue;
        if (!hasGlyph(cp)) missing.push_back(cp);
    }
    if (missing.empty()) return {};
    std::string line = "font has no glyph for ";
    const std::size_t named = std::min(missing.size(), kMissingGlyphsNamed);
    for (std::size_t i = 0; i < named; ++i) {
        char code[16];
        // %04X pads to at least four hex digits, so 0x738B prints U+738B and 0x1F600 prints
        // U+1F600.
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(missing[i]));
        if (i > 0) line += ", ";
        // Control characters would garble the line; their code says it all.
        const bool printable = missing[i] != 0x7F && !(missing[i] >= 0x80 && missing[i] < 0xA0);
        if (printable) line += "\"" + ofUTF8FromCodePoint(missing[i]) + "\" ";
        line += "(" + std::string(code) + ")";
    }
    if (missing.size() > named) line += " ... and " + std::to_string(missing.size() - named) + " more";
    return line;
}
