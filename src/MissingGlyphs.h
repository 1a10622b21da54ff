#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// The message-log line that names the characters of a caption text its
// font cannot draw, each once in order of first appearance with its code
// point, e.g. font has no glyph for "王" (U+738B), "李" (U+674E).
// Empty when the font has them all. Codes below 32 (line breaks and other
// layout codes) are never counted as missing. The line is drawn in every
// frame, so it names the first kMissingGlyphsNamed and ends with
// " ... and N more" for the rest.
constexpr std::size_t kMissingGlyphsNamed = 10;

std::string missingGlyphsLine(const std::string& text, const std::function<bool(std::uint32_t)>& hasGlyph);
