#pragma once

#include <cstddef>
#include <string>

#include <Poco/DOM/Document.h>

// No real settings file comes near these; a text beyond them is treated as
// unreadable, since the XML library's node release recurses once per level,
// its tokenizer slows down quadratically on very long tokens, an entity can
// hide any depth and size behind a short reference, default attributes of a
// document type multiply with every element, and its name pool (every
// element and attribute name, looked up by a hash that puts short names
// together) slows down quadratically with the number of distinct names.
constexpr std::size_t kSettingsMaxBytes = 1024 * 1024;
constexpr int kSettingsMaxDepth = 256;
constexpr int kSettingsMaxNames = 4096;

// Empty when the text is within the limits; otherwise why it is not, in the
// parser's manner ("... in line L column C" where a place is known). A cheap
// scan of the raw bytes that refuses large and deep files before the parser
// spends time on them: comments, CDATA sections, processing instructions and
// quoted attribute values are stepped over, and a document type is read as
// the parser reads it. A document type that declares entities, gives an
// attribute a default that refers to an entity (none can be declared, and
// the parser drops what it cannot resolve there), or that this scan cannot
// follow, is refused.
std::string settingsTextLimitBreach(const std::string& text, std::size_t maxBytes = kSettingsMaxBytes,
                                    int maxDepth = kSettingsMaxDepth);

// Parses the text into a new document (one reference, the caller's) while
// holding the same limits on what the parser actually reads and builds,
// whatever the scan above made of the bytes: no element deeper than the
// depth limit; no more than the size limit of elements, attributes (those a
// document type adds included) and text, each charged the bytes it takes at
// least when written; no more distinct element and attribute names than the
// name limit; no entity declaration; and no entity reference left
// unresolved, in text or in an attribute value (the value would silently
// lose it). Elements keep their names as written (no namespace processing).
// A text that is not well-formed or breaks a limit raises
// Poco::XML::SAXParseException.
Poco::XML::Document* parseSettingsText(const std::string& text, std::size_t maxBytes = kSettingsMaxBytes,
                                       int maxDepth = kSettingsMaxDepth, int maxNames = kSettingsMaxNames);
