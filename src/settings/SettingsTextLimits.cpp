#include "SettingsTextLimits.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <unordered_set>

#include <Poco/AutoPtr.h>
#include <Poco/DOM/DOMBuilder.h>
#include <Poco/SAX/Attributes.h>
#include <Poco/SAX/AttributesImpl.h>
#include <Poco/SAX/DeclHandler.h>
#include <Poco/SAX/Locator.h>
#include <Poco/SAX/SAXException.h>
#include <Poco/SAX/SAXParser.h>
#include <Poco/SAX/XMLFilterImpl.h>
#include <Poco/XML/NamePool.h>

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

bool isPredefinedEntity(const std::string& name) {
    return name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos";
}

// The offset of the first reference to an entity other than the five
// predefined ones in a quoted literal of the markup that starts at `from`
// (a start tag, an attribute-list declaration) and ends at its first '>'
// outside quotes; npos when there is none. No entity can be declared, and
// where the document type has an external part the parser drops such a
// reference from an attribute value without a word. `name` gets the
// entity's name. A '&' that starts no complete reference is the parser's to
// refuse.
std::size_t undefinedReference(const std::string& text, std::size_t from, std::string& name) {
    for (std::size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '>') return std::string::npos;
        if (c != '"' && c != '\'') continue;
        const std::size_t close = text.find(c, i + 1);
        if (close == std::string::npos) return std::string::npos;
        // Every search stays inside the literal, so that the work is the
        // text's length however many literals and references it holds.
        const auto literalEnd = text.begin() + static_cast<std::ptrdiff_t>(close);
        auto reference = std::find(text.begin() + static_cast<std::ptrdiff_t>(i) + 1, literalEnd, '&');
        while (reference != literalEnd) {
            const auto end = std::find(reference + 1, literalEnd, ';');
            if (end == literalEnd) break;
            std::string candidate(reference + 1, end);
            if (!candidate.empty() && candidate[0] != '#' && !isPredefinedEntity(candidate)) {
                name = std::move(candidate);
                return static_cast<std::size_t>(reference - text.begin());
            }
            reference = std::find(end + 1, literalEnd, '&');
        }
        i = close;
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
                // Only an attribute-list declaration's literals (its
                // defaults) are read for references; the parser never
                // reports the declaration, so this scan alone can see them.
                std::string entity;
                const std::size_t at = next != std::string::npos && startsWith(text, i, "<!ATTLIST")
                                           ? undefinedReference(text, i, entity)
                                           : std::string::npos;
                if (at != std::string::npos) {
                    return "Document type default refers to undefined entity \"" + entity + "\"" + place(text, at);
                }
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

// The encoding an XML declaration at the start names; empty without one.
std::string declaredEncoding(const std::string& text) {
    const std::size_t start = startsWith(text, 0, "\xEF\xBB\xBF") ? 3 : 0;
    if (!startsWith(text, start, "<?xml")) return std::string();
    const std::size_t end = text.find("?>", start);
    const std::size_t key = text.find("encoding", start);
    if (end == std::string::npos || key == std::string::npos || key > end) return std::string();
    const std::size_t open = text.find_first_of("\"'", key);
    if (open == std::string::npos || open > end) return std::string();
    const std::size_t close = text.find(text[open], open + 1);
    if (close == std::string::npos || close > end) return std::string();
    return text.substr(open + 1, close - open - 1);
}

// Where the parser's events stand in the text. Its lines break at LF, CR
// and CR LF, and its columns count characters: UTF-8 sequences, or bytes in
// the single-byte encodings a declaration may name. Events come in text
// order, so each search goes on from the last place found.
class SourcePlaces {
public:
    explicit SourcePlaces(const std::string& text) : text_(text) {
        const std::string encoding = declaredEncoding(text);
        bytes_ = !encoding.empty() && strcasecmp(encoding.c_str(), "UTF-8") != 0;
    }

    // The offset of the start tag of `qname` that the parser reports at
    // this line and column; npos when none stands there. A declaration may
    // name UTF-8 in a way this does not know, or name none over bytes in
    // another encoding, so the other count is tried before giving up.
    std::size_t startTag(int line, int column, const std::string& qname) {
        for (int count = 0; count < 2; ++count) {
            const std::size_t at = seek(line, column);
            if (at != std::string::npos && isStartTag(at, qname)) return at;
            bytes_ = !bytes_;
            line_ = 1;
            column_ = 0;
            offset_ = 0;
        }
        return std::string::npos;
    }

    // Line and column of the offset `to`, counted on from those of `from`.
    void advance(std::size_t from, std::size_t to, int& line, int& column) const {
        for (std::size_t i = from; i < to && i < text_.size(); ++i) {
            const char c = text_[i];
            if (c == '\n' || c == '\r') {
                ++line;
                column = 0;
                if (c == '\r' && i + 1 < to && text_[i + 1] == '\n') ++i;
            } else if (bytes_ || (static_cast<unsigned char>(c) & 0xC0) != 0x80) {
                ++column;
            }
        }
    }

private:
    // The parser gives names in UTF-8: one beyond ASCII may stand in the
    // text in another encoding, so only its tag's opening is compared.
    bool isStartTag(std::size_t at, const std::string& qname) const {
        if (at + 1 >= text_.size() || text_[at] != '<') return false;
        if (std::any_of(qname.begin(), qname.end(), [](char c) { return (c & 0x80) != 0; })) {
            return text_[at + 1] != '/' && text_[at + 1] != '!' && text_[at + 1] != '?';
        }
        const std::size_t after = at + 1 + qname.size();
        return text_.compare(at + 1, qname.size(), qname) == 0 && after < text_.size() &&
               (isSpace(text_[after]) || text_[after] == '/' || text_[after] == '>');
    }
    std::size_t seek(int line, int column) {
        if (line < line_ || (line == line_ && column < column_)) {
            line_ = 1;
            column_ = 0;
            offset_ = 0;
        }
        while (line_ < line) {
            const std::size_t lineBreak = text_.find_first_of("\r\n", offset_);
            if (lineBreak == std::string::npos) return std::string::npos;
            offset_ = lineBreak + 1;
            if (text_[lineBreak] == '\r' && offset_ < text_.size() && text_[offset_] == '\n') ++offset_;
            ++line_;
            column_ = 0;
        }
        while (column_ < column) {
            if (offset_ >= text_.size() || text_[offset_] == '\n' || text_[offset_] == '\r') return std::string::npos;
            ++offset_;
            while (!bytes_ && offset_ < text_.size() && (static_cast<unsigned char>(text_[offset_]) & 0xC0) == 0x80) {
                ++offset_;
            }
            ++column_;
        }
        return offset_;
    }

    const std::string& text_;
    bool bytes_ = false;
    int line_ = 1;
    int column_ = 0;
    std::size_t offset_ = 0;
};

// Sits between the parser and the document builder and stops the parse at
// the first limit breached.
class LimitedReader : public Poco::XML::XMLFilterImpl, public Poco::XML::DeclHandler {
public:
    LimitedReader(Poco::XML::XMLReader* parser, const std::string& text, std::size_t maxBytes, int maxDepth,
                  int maxNames)
        : XMLFilterImpl(parser), places_(text), text_(text), maxBytes_(maxBytes), maxDepth_(maxDepth),
          maxNames_(maxNames) {}

    void setDocumentLocator(const Poco::XML::Locator* locator) override {
        locator_ = locator;
        XMLFilterImpl::setDocumentLocator(locator);
    }
    void startElement(const Poco::XML::XMLString& uri, const Poco::XML::XMLString& localName,
                      const Poco::XML::XMLString& qname, const Poco::XML::Attributes& attributes) override {
        if (++depth_ > maxDepth_) refuse("Nested deeper than " + std::to_string(maxDepth_) + " levels");
        checkReferences(qname);
        // What the element and each attribute take at least when written:
        // "<name/>" and ' name=""' around the name and value.
        name(qname);
        charge(qname.size() + 3, false);
        const auto* declared = dynamic_cast<const Poco::XML::AttributesImpl*>(&attributes);
        for (int k = 0; k < attributes.getLength(); ++k) {
            name(attributes.getQName(k));
            charge(attributes.getQName(k).size() + attributes.getValue(k).size() + 4,
                   declared && !declared->isSpecified(k));
        }
        XMLFilterImpl::startElement(uri, localName, qname, attributes);
    }
    void endElement(const Poco::XML::XMLString& uri, const Poco::XML::XMLString& localName,
                    const Poco::XML::XMLString& qname) override {
        --depth_;
        XMLFilterImpl::endElement(uri, localName, qname);
    }
    void characters(const Poco::XML::XMLChar ch[], int start, int length) override {
        charge(static_cast<std::size_t>(length), false);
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
    // The parser drops a reference it cannot resolve from an attribute
    // value without a word when the document type has an external part, so
    // the start tag is read where the parser found it.
    void checkReferences(const std::string& qname) {
        if (!locator_) return;
        int line = locator_->getLineNumber();
        int column = locator_->getColumnNumber();
        const std::size_t tag = places_.startTag(line, column, qname);
        if (tag == std::string::npos) refuse("Start tag of \"" + qname + "\" not found where the parser read it");
        std::string entity;
        const std::size_t at = undefinedReference(text_, tag, entity);
        if (at == std::string::npos) return;
        places_.advance(tag, at, line, column);
        throw LimitBreach{"Undefined entity \"" + entity + "\"", line, column};
    }
    void name(const std::string& qname) {
        if (names_.insert(qname).second && static_cast<int>(names_.size()) > maxNames_) {
            refuse("More than " + std::to_string(maxNames_) + " distinct element and attribute names");
        }
    }
    void charge(std::size_t bytes, bool defaulted) {
        charged_ += bytes;
        defaults_ = defaults_ || defaulted;
        if (charged_ <= maxBytes_) return;
        refuse(defaults_ ? "Larger than " + std::to_string(maxBytes_) +
                               " bytes with the default attributes of its document type"
                         : "Text larger than " + std::to_string(maxBytes_) + " bytes");
    }
    [[noreturn]] void refuse(const std::string& reason) {
        throw LimitBreach{reason, locator_ ? locator_->getLineNumber() : 0,
                          locator_ ? locator_->getColumnNumber() : 0};
    }

    SourcePlaces places_;
    const std::string& text_;
    const std::size_t maxBytes_;
    const int maxDepth_;
    const int maxNames_;
    const Poco::XML::Locator* locator_ = nullptr;
    int depth_ = 0;
    std::size_t charged_ = 0;
    bool defaults_ = false;
    std::unordered_set<std::string> names_;
};

// Room in the document's name pool for every distinct name the text can
// bring (each takes at least four of its bytes, and the reader lets no more
// than `maxNames` through) twice over, so that its probing stays short, and
// for the names a program adds afterwards (as many as a new document has).
unsigned long namePoolSize(std::size_t textBytes, int maxNames) {
    const std::size_t names = std::min<std::size_t>(static_cast<std::size_t>(maxNames), textBytes / 4 + 1);
    unsigned long size = static_cast<unsigned long>(2 * names + POCO_XML_NAMEPOOL_DEFAULT_SIZE);
    // The pool wants a prime.
    auto isPrime = [](unsigned long n) {
        for (unsigned long d = 2; d * d <= n; ++d) {
            if (n % d == 0) return false;
        }
        return true;
    };
    while (!isPrime(size)) ++size;
    return size;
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

Poco::XML::Document* parseSettingsText(const std::string& text, std::size_t maxBytes, int maxDepth, int maxNames) {
    Poco::XML::SAXParser parser;
    parser.setFeature(Poco::XML::XMLReader::FEATURE_NAMESPACES, false);
    parser.setFeature(Poco::XML::XMLReader::FEATURE_NAMESPACE_PREFIXES, true);
    LimitedReader reader(&parser, text, maxBytes, maxDepth, maxNames);
    parser.setProperty(Poco::XML::XMLReader::PROPERTY_DECLARATION_HANDLER,
                       static_cast<Poco::XML::DeclHandler*>(&reader));
    // The library's default pool holds 509 names and then refuses every
    // further one.
    Poco::AutoPtr<Poco::XML::NamePool> names(new Poco::XML::NamePool(namePoolSize(text.size(), maxNames)));
    Poco::XML::DOMBuilder builder(reader, names);
    try {
        return builder.parseMemoryNP(text.data(), text.size());
    } catch (const LimitBreach& breach) {
        throw Poco::XML::SAXParseException(breach.reason, "", "", breach.line, breach.column);
    }
}
