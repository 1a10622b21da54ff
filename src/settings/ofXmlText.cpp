// The settings document's text: reading a file into the DOM and writing the
// DOM back out as the file's exact bytes.
#include <cstdlib>
#include <sstream>

#include <Poco/DOM/CharacterData.h>
#include <Poco/DOM/DOMParser.h>
#include <Poco/DOM/DOMWriter.h>
#include <Poco/DOM/Element.h>
#include <Poco/SAX/SAXException.h>
#include <Poco/XML/XMLWriter.h>

#include "ofFileUtils.h"
#include "ofLog.h"
#include "ofXml.h"
#include "ofXmlSafeText.h"

using Poco::XML::CharacterData;
using Poco::XML::Document;
using Poco::XML::Node;

namespace {

const char* const kModule = "ofXml";

// The writer cannot carry some bytes (control bytes, malformed UTF-8): it
// throws or silently stops, leaving a text that no longer parses. Such text is
// swapped for its safe form while the document is written, then put back.
class SafeTextPatch {
public:
    explicit SafeTextPatch(Node* root) { visit(root); }
    ~SafeTextPatch() {
        for (auto& p : patched_) p.first->setData(p.second);
    }
    SafeTextPatch(const SafeTextPatch&) = delete;
    SafeTextPatch& operator=(const SafeTextPatch&) = delete;

private:
    void visit(Node* node) {
        for (Node* child = node->firstChild(); child; child = child->nextSibling()) {
            switch (child->nodeType()) {
                case Node::TEXT_NODE:
                case Node::CDATA_SECTION_NODE:
                case Node::COMMENT_NODE:
                    patch(static_cast<CharacterData*>(child));
                    break;
                case Node::ELEMENT_NODE:
                    visit(child);
                    break;
                default:
                    break;
            }
        }
    }
    void patch(CharacterData* node) {
        std::string original = node->data();
        std::string safe = ofXmlSafeText(original);
        if (safe == original) return;
        Node* owner = node->parentNode();
        ofLogWarning(kModule) << "toString(): left out bytes that XML cannot hold from the text of \""
                              << (owner ? owner->nodeName() : std::string()) << "\"";
        node->setData(safe);
        patched_.emplace_back(node, std::move(original));
    }

    std::vector<std::pair<CharacterData*, std::string>> patched_;
};

}  // namespace

bool ofXml::load(const std::string& path) {
    ofFile file(path, ofFile::ReadOnly, true);
    if (!file.exists()) {
        ofLogError(kModule) << "couldn't load, \"" << file.getFileName() << "\" not found";
        return false;
    }
    ofBuffer buffer = file.readToBuffer();
    return loadFromBuffer(buffer.getText());
}

bool ofXml::loadFromBuffer(const std::string& text) {
    Poco::XML::DOMParser parser;
    currentElement = nullptr;
    xmlDocument = nullptr;
    try {
        xmlDocument = parser.parseString(text);
        // Navigation works from the root element; a comment or processing
        // instruction that a hand edit put ahead of it must not become the
        // cursor (nothing could be found below it, nor appended to it).
        Node* root = xmlDocument->documentElement();
        currentElement = root ? root : xmlDocument->firstChild();
        return true;
    } catch (const Poco::XML::SAXParseException& e) {
        ofLogError(kModule) << "parse error: " << e.message();
    } catch (const std::exception& e) {
        ofLogError(kModule) << "parse error: " << DOMErrorMessage(static_cast<short>(std::atoi(e.what())));
    } catch (...) {
        ofLogError(kModule) << "parse error: " << DOMErrorMessage(0);
    }
    xmlDocument = new Document;
    currentElement = nullptr;
    return false;
}

bool ofXml::writeDocument(std::string& out) const {
    std::ostringstream stream;
    bool written = true;
    {
        // The patch puts every text back before this returns, so the
        // document is unchanged as seen from outside.
        SafeTextPatch patch(const_cast<Document*>(xmlDocument.get()));
        Poco::XML::DOMWriter writer;
        writer.setOptions(Poco::XML::XMLWriter::PRETTY_PRINT);
        try {
            writer.writeNode(stream, xmlDocument.get());
        } catch (const std::exception& e) {
            ofLogError(kModule) << "toString(): " << e.what();
            written = false;
        }
    }
    out = stream.str();
    return written;
}

std::string ofXml::toString() const {
    std::string text;
    // A partly written document would not parse again: give nothing instead.
    if (!writeDocument(text)) return std::string();
    return text;
}

bool ofXml::save(const std::string& path) {
    std::string text;
    if (!writeDocument(text)) return false;
    // Replaces the file in one step, so a failed or interrupted save leaves
    // the previous settings whole.
    return ofWriteFileAtomically(path, ofBuffer(text));
}

std::string ofXml::DOMErrorMessage(short code) {
    static const char* const names[] = {
        "INDEX_SIZE_ERR",      "DOMSTRING_SIZE_ERR",    "HIERARCHY_REQUEST_ERR",       "WRONG_DOCUMENT_ERR",
        "INVALID_CHARACTER_ERR", "NO_DATA_ALLOWED_ERR", "NO_MODIFICATION_ALLOWED_ERR", "NOT_FOUND_ERR",
        "NOT_SUPPORTED_ERR",   "INUSE_ATTRIBUTE_ERR",   "INVALID_STATE_ERR",           "SYNTAX_ERR",
        "INVALID_MODIFICATION_ERR", "NAMESPACE_ERR",    "INVALID_ACCESS_ERR",
    };
    if (code >= 1 && code <= 15) return names[code - 1];
    return "DOM ERROR";
}
