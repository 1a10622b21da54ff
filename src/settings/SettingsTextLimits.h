#pragma once

#include <cstddef>
#include <string>

// No real settings file comes near these; a text beyond them is treated as
// unreadable before the XML library sees it, since the library's writer and
// node release recurse once per level and its tokenizer slows down
// quadratically on very long tokens.
constexpr std::size_t kSettingsMaxBytes = 1024 * 1024;
constexpr int kSettingsMaxDepth = 256;

// Empty when the text is within the limits; otherwise why it is not, in the
// parser's manner ("... in line L column C" where a place is known). A cheap
// scan of the raw bytes: comments, CDATA sections, processing instructions,
// declarations and quoted attribute values are stepped over; a document type
// that declares entities is refused, since an entity can hide any depth and
// size behind a short reference.
std::string settingsTextLimitBreach(const std::string& text, std::size_t maxBytes = kSettingsMaxBytes,
                                    int maxDepth = kSettingsMaxDepth);
