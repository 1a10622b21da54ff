#pragma once

#include <cstddef>
#include <string>

#include <Poco/DOM/Document.h>

// No real settings file comes near these; a text beyond them is treated as
// unreadable, since the XML library's node release recurses once per level,
// its tokenizer slows down quadratically on very long tokens, and an entity
// can hide any depth and size behind a short reference.
constexpr std::size_t kSettingsMaxBytes = 1024 * 1024;
constexpr int kSettingsMaxDepth = 256;

// Empty when the text is within the limits; otherwise why it is not, in the
// parser's manner ("... in line L column C" where a place is known). A cheap
// scan of the raw bytes that refuses large and deep files before the parser
// spends time on them: comments, CDATA sections, processing instructions and
// quoted attribute values are stepped over, and a document type is read as
// the parser reads it. A document type that declares entities, or that this
// scan cannot follow, is refused.
std::string settingsTextLimitBreach(const std::string& text, std::size_t maxBytes = kSettingsMaxBytes,
                                    int maxDepth = kSettingsMaxDepth);

// Parses the text into a new document (one reference, the caller's) while
// holding the same limits on what the parser actually reads, whatever the
// scan above made of the bytes: no element deeper than the depth limit, no
// more text than the size limit, no entity declaration, and no entity
// reference left unresolved (the value would silently lose it). Elements
// keep their names as written (no namespace processing). A text that is
// not well-formed or breaks a limit raises Poco::XML::SAXParseException.
Poco::XML::Document* parseSettingsText(const std::string& text, std::size_t maxBytes = kSettingsMaxBytes,
                                       int maxDepth = kSettingsMaxDepth);
