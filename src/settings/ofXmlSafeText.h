#pragma once

#include <string>

// The text with every byte that cannot stand in XML 1.0 character data left
// out: control bytes other than TAB, LF and CR, and bytes that do not form a
// well-formed UTF-8 sequence of an XML character (no surrogates, no U+FFFE or
// U+FFFF, nothing above U+10FFFF, no overlong forms).
std::string ofXmlSafeText(const std::string& text);
