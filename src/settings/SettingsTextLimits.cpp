#include "SettingsTextLimits.h"

#include <algorithm>
#include <cstring>

namespace {

// Lines from 1, columns from 0, as the parser counts them.
std::string place(const std::string& text, std::size_t at) {
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + at, '\n'));
    const std::size_t lineStart = text.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t column = (lineStart == std::string::npos || at == 0) ? at : at - lineStart - 1;
    return " in line " + std::to_string(line) + " column " + std::to_string(column);
}

bool startsWith(const std::string& text, std::size_t at, const char* prefix) {
    return text.compare(at, std::strlen(prefix), prefix) == 0;
}

// Position just after `closing` found from `from`, or the text's end.
std::size_t after(const std::string& text, std::size_t from, const char* closing) {
    const std::size_t at = text.find(closing, from);
    return at == std::string::npos ? text.size() : at + std::strlen(closing);
}

// Position just after the '>' that closes a tag, stepping over quoted
// values; `selfClosing` tells whether a '/' stood right before it.
std::size_t tagEnd(const std::string& text, std::size_t from, bool& selfClosing) {
    selfClosing = false;
    for (std::size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            const std::size_t close = text.find(c, i + 1);
            if (close == std::string::npos) return text.size();
            i = close;
        } else if (c == '>') {
            selfClosing = i > from && text[i - 1] == '/';
            return i + 1;
        }
    }
    return text.size();
}

// Steps over a "<!" declaration (a document type with its internal subset).
// Answers false, with `where` set, at an entity declaration.
bool declarationEnd(const std::string& text, std::size_t from, std::size_t& end, std::size_t& where) {
    int brackets = 0;
    for (std::size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            const std::size_t close = text.find(c, i + 1);
            if (close == std::string::npos) break;
            i = close;
        } else if (startsWith(text, i, "<!--")) {
            i = after(text, i + 4, "-->") - 1;
        } else if (startsWith(text, i, "<!ENTITY")) {
            where = i;
            return false;
        } else if (c == '[') {
            ++brackets;
        } else if (c == ']') {
            --brackets;
        } else if (c == '>' && brackets <= 0) {
            end = i + 1;
            return true;
        }
    }
    end = text.size();
    return true;
}

}  // namespace

std::string settingsTextLimitBreach(const std::string& text, std::size_t maxBytes, int maxDepth) {
    if (text.size() > maxBytes) {
        return "Larger than " + std::to_string(maxBytes) + " bytes (" + std::to_string(text.size()) + " bytes)";
    }
    int depth = 0;
    std::size_t i = 0;
    while ((i = text.find('<', i)) != std::string::npos) {
        if (startsWith(text, i, "<!--")) {
            i = after(text, i + 4, "-->");
        } else if (startsWith(text, i, "<![CDATA[")) {
            i = after(text, i + 9, "]]>");
        } else if (startsWith(text, i, "<?")) {
            i = after(text, i + 2, "?>");
        } else if (startsWith(text, i, "<!")) {
            std::size_t where = 0;
            if (!declarationEnd(text, i + 2, i, where)) return "Entity declarations are not supported" + place(text, where);
        } else if (startsWith(text, i, "</")) {
            --depth;
            bool ignored;
            i = tagEnd(text, i + 2, ignored);
        } else {
            const std::size_t start = i;
            bool selfClosing;
            i = tagEnd(text, i + 1, selfClosing);
            if (!selfClosing && ++depth > maxDepth) {
                return "Nested deeper than " + std::to_string(maxDepth) + " levels" + place(text, start);
            }
        }
    }
    return std::string();
}
