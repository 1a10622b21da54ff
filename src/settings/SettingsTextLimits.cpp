#include "SettingsTextLimits.h"

#include <algorithm>
#include <cstring>

#include <Poco/DOM/DOMBuilder.h>
#include <Poco/SAX/Attributes.h>
#include <Poco/SAX/DeclHandler.h>
#include <Poco/SAX/Locator.h>
#include <Poco/SAX/SAXException.h>
#include <Poco/SAX/SAXParser.h>
#include <Poco/SAX/XMLFilterImpl.h>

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

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Position just after `closing` found from `from`, or the text's end.
std::size_t after(const std::string& text, std::size_t from, const char* closing) {
    const std::size_t at = text.find(closing, from);
    return at == std::string::npos ? text.size() : at + std::strlen(closing);
}

// Position just after the '>' that closes a tag, stepping over quoted
// values; `selfClosing` tells whether a '/' stood right before it. An
// attribute value cannot hold '<', so the parser stops no later than this
// scan where a quote is left open.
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

// Position just after the '>' of a declaration whose quoted literals are
// syntax (a document type's head, an element, attribute list or notation
// declaration), or npos when a quote or the declaration is left open.
std::size_t quotedDeclarationEnd(const std::string& text, std::size_t from, bool stopAtBracket) {
    for (std::size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            i = text.find(c, i + 1);
            if (i == std::string::npos) return std::string::npos;
        } else if (c == '>' || (stopAtBracket && c == '[')) {
            return i + 1;
        }
    }
    return std::string::npos;
}

// Steps over a "<!" declaration at `from` to just after its end. A document
// type's internal subset is read declaration by declaration, the way the
// parser reads it, so that no quote or bracket inside a comment or
// processing instruction is taken for syntax; an empty answer lets the scan
// go on, otherwise it says why the text is refused.
std::string declaration(const std::string& text, std::size_t from, std::size_t& end) {
    if (!startsWith(text, from, "<!DOCTYPE")) {
        // Anything else of this form outside a document type is an error
        // the parser stops at.
        end = after(text, from + 2, ">");
        return std::string();
    }
    const std::string unreadable = "Document type not supported";
    std::size_t i = quotedDeclarationEnd(text, from + 9, true);
    if (i == std::string::npos) return unreadable + place(text, from);
    if (text[i - 1] == '[') {
        for (;;) {
            while (i < text.size() && isSpace(text[i])) ++i;
            if (i >= text.size()) return unreadable + place(text, from);
            if (text[i] == ']') {
                ++i;
                while (i < text.size() && isSpace(text[i])) ++i;
                if (i >= text.size() || text[i] != '>') return unreadable + place(text, i);
                ++i;
                break;
            }
            std::size_t next = std::string::npos;
            if (startsWith(text, i, "<?")) {
                const std::size_t close = text.find("?>", i + 2);
                if (close != std::string::npos) next = close + 2;
            } else if (startsWith(text, i, "<!--")) {
                const std::size_t close = text.find("-->", i + 4);
                if (close != std::string::npos) next = close + 3;
            } else if (startsWith(text, i, "<!ENTITY")) {
                return "Entity declarations are not supported" + place(text, i);
            } else if (startsWith(text, i, "<!ELEMENT") || startsWith(text, i, "<!ATTLIST") ||
                       startsWith(text, i, "<!NOTATION")) {
                next = quotedDeclarationEnd(text, i + 2, false);
            }
            // Parameter entity references, conditional sections and stray
            // bytes: none can stand here without an entity declaration.
            if (next == std::string::npos) return unreadable + place(text, i);
            i = next;
        }
    }
    end = i;
    return std::string();
}

// Raised from inside the parser's callbacks to stop it at a breached limit.
struct LimitBreach {
    std::string reason;
    int line;
    int column;
};

// Sits between the parser and the document builder and stops the parse at
// the first limit breached.
class LimitedReader : public Poco::XML::XMLFilterImpl, public Poco::XML::DeclHandler {
public:
    LimitedReader(Poco::XML::XMLReader* parser, std::size_t maxBytes, int maxDepth)
        : XMLFilterImpl(parser), maxBytes_(maxBytes), maxDepth_(maxDepth) {}

    void setDocumentLocator(const Poco::XML::Locator* locator) override {
        locator_ = locator;
        XMLFilterImpl::setDocumentLocator(locator);
    }
    void startElement(const Poco::XML::XMLString& uri, const Poco::XML::XMLString& localName,
                      const Poco::XML::XMLString& qname, const Poco::XML::Attributes& attributes) override {
        if (++depth_ > maxDepth_) refuse("Nested deeper than " + std::to_string(maxDepth_) + " levels");
        for (int k = 0; k < attributes.getLength(); ++k) count(attributes.getValue(k).size());
        XMLFilterImpl::startElement(uri, localName, qname, attributes);
    }
    void endElement(const Poco::XML::XMLString& uri, const Poco::XML::XMLString& localName,
                    const Poco::XML::XMLString& qname) override {
        --depth_;
        XMLFilterImpl::endElement(uri, localName, qname);
    }
    void characters(const Poco::XML::XMLChar ch[], int start, int length) override {
        count(static_cast<std::size_t>(length));
        XMLFilterImpl::characters(ch, start, length);
    }
    void skippedEntity(const Poco::XML::XMLString& name) override {
        refuse("Undefined entity \"" + name + "\"");
    }
    void unparsedEntityDecl(const Poco::XML::XMLString&, const Poco::XML::XMLString*, const Poco::XML::XMLString&,
                            const Poco::XML::XMLString&) override {
        refuse("Entity declarations are not supported");
    }
    void internalEntityDecl(const Poco::XML::XMLString&, const Poco::XML::XMLString&) override {
        refuse("Entity declarations are not supported");
    }
    void externalEntityDecl(const Poco::XML::XMLString&, const Poco::XML::XMLString*,
                            const Poco::XML::XMLString&) override {
        refuse("Entity declarations are not supported");
    }
    void attributeDecl(const Poco::XML::XMLString&, const Poco::XML::XMLString&, const Poco::XML::XMLString*,
                       const Poco::XML::XMLString*) override {}
    void elementDecl(const Poco::XML::XMLString&, const Poco::XML::XMLString&) override {}

private:
    void count(std::size_t bytes) {
        text_ += bytes;
        if (text_ > maxBytes_) refuse("Text larger than " + std::to_string(maxBytes_) + " bytes");
    }
    [[noreturn]] void refuse(const std::string& reason) {
        throw LimitBreach{reason, locator_ ? locator_->getLineNumber() : 0,
                          locator_ ? locator_->getColumnNumber() : 0};
    }

    const std::size_t maxBytes_;
    const int maxDepth_;
    const Poco::XML::Locator* locator_ = nullptr;
    int depth_ = 0;
    std::size_t text_ = 0;
};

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
            const std::string refused = declaration(text, i, i);
            if (!refused.empty()) return refused;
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

Poco::XML::Document* parseSettingsText(const std::string& text, std::size_t maxBytes, int maxDepth) {
    Poco::XML::SAXParser parser;
    parser.setFeature(Poco::XML::XMLReader::FEATURE_NAMESPACES, false);
    parser.setFeature(Poco::XML::XMLReader::FEATURE_NAMESPACE_PREFIXES, true);
    LimitedReader reader(&parser, maxBytes, maxDepth);
    parser.setProperty(Poco::XML::XMLReader::PROPERTY_DECLARATION_HANDLER,
                       static_cast<Poco::XML::DeclHandler*>(&reader));
    Poco::XML::DOMBuilder builder(reader);
    try {
        return builder.parseMemoryNP(text.data(), text.size());
    } catch (const LimitBreach& breach) {
        throw Poco::XML::SAXParseException(breach.reason, "", "", breach.line, breach.column);
    }
}
