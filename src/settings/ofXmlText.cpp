// The settings document's text: reading a file into the DOM and writing the
// DOM back out as the file's exact bytes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>

#include <Poco/DOM/Attr.h>
#include <Poco/DOM/CharacterData.h>
#include <Poco/DOM/DocumentType.h>
#include <Poco/DOM/Element.h>
#include <Poco/DOM/Entity.h>
#include <Poco/DOM/NamedNodeMap.h>
#include <Poco/DOM/Notation.h>
#include <Poco/DOM/ProcessingInstruction.h>
#include <Poco/SAX/AttributesImpl.h>
#include <Poco/SAX/SAXException.h>
#include <Poco/XML/XMLWriter.h>

#include "ofFileUtils.h"
#include "ofLog.h"
#include "SettingsFileLock.h"
#include "SettingsFileWrite.h"
#include "SettingsTextLimits.h"
#include "ofXml.h"
#include "ofXmlSafeText.h"

using Poco::XML::AutoPtr;
using Poco::XML::CharacterData;
using Poco::XML::Document;
using Poco::XML::Element;
using Poco::XML::Node;
using Poco::XML::XMLWriter;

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
    // Every node below the root, in document order, without recursion.
    void visit(Node* root) {
        Node* node = root->firstChild();
        while (node) {
            switch (node->nodeType()) {
                case Node::TEXT_NODE:
                case Node::CDATA_SECTION_NODE:
                case Node::COMMENT_NODE:
                    patch(static_cast<CharacterData*>(node));
                    break;
                default:
                    break;
            }
            if (node->nodeType() == Node::ELEMENT_NODE && node->firstChild()) {
                node = node->firstChild();
                continue;
            }
            while (node && node != root && !node->nextSibling()) node = node->parentNode();
            node = (node && node != root) ? node->nextSibling() : nullptr;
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

// A text as character data. A CR is written as a character reference: raw,
// the next load would read it as a line feed and the value would change.
void writeText(XMLWriter& writer, const std::string& text) {
    std::size_t start = 0;
    for (std::size_t cr = text.find('\r'); cr != std::string::npos; cr = text.find('\r', start)) {
        if (cr > start) writer.characters(text.substr(start, cr - start));
        writer.rawCharacters("&#13;");
        start = cr + 1;
    }
    if (start < text.size()) writer.characters(start == 0 ? text : text.substr(start));
}

void startElement(XMLWriter& writer, const Element* element) {
    static const std::string kCdata = "CDATA";
    Poco::XML::AttributesImpl attributes;
    AutoPtr<Poco::XML::NamedNodeMap> map = element->attributes();
    for (unsigned long k = 0; k < map->length(); ++k) {
        const auto* attribute = static_cast<const Poco::XML::Attr*>(map->item(k));
        attributes.addAttribute(attribute->namespaceURI(), attribute->localName(), attribute->nodeName(), kCdata,
                                attribute->value(), attribute->specified());
    }
    writer.startElement(element->namespaceURI(), element->localName(), element->tagName(), attributes);
}

void endElement(XMLWriter& writer, const Node* node) {
    const auto* element = static_cast<const Element*>(node);
    writer.endElement(element->namespaceURI(), element->localName(), element->tagName());
}

enum class WriteResult { Written, TooLarge };

// Writes the document node by node in the XML library's writer's layout.
// The tree is walked with the nodes' own links instead of recursion, and the
// walk stops once the text passes `maxBytes`: a deep tree's indentation grows
// with every level, so no depth may exhaust the stack or make the work grow
// beyond the size that a save would refuse anyway.
WriteResult writeNodes(const Document* document, std::ostringstream& stream, std::size_t maxBytes) {
    XMLWriter writer(stream, XMLWriter::PRETTY_PRINT);
    writer.setNewLine(XMLWriter::NEWLINE_LF);
    writer.setIndent("\t");
    writer.setDocumentLocator(nullptr);
    writer.startDocument();
    if (const Poco::XML::DocumentType* type = document->doctype()) {
        writer.startDTD(type->name(), type->publicId(), type->systemId());
        for (const Node* node = type->firstChild(); node; node = node->nextSibling()) {
            if (node->nodeType() == Node::NOTATION_NODE) {
                const auto* notation = static_cast<const Poco::XML::Notation*>(node);
                writer.notationDecl(notation->nodeName(), &notation->publicId(), &notation->systemId());
            } else if (node->nodeType() == Node::ENTITY_NODE) {
                const auto* entity = static_cast<const Poco::XML::Entity*>(node);
                writer.unparsedEntityDecl(entity->nodeName(), &entity->publicId(), entity->systemId(),
                                          entity->notationName());
            }
        }
        writer.endDTD();
    }
    const Node* node = document->firstChild();
    while (node) {
        switch (node->nodeType()) {
            case Node::ELEMENT_NODE:
                startElement(writer, static_cast<const Element*>(node));
                if (node->firstChild()) {
                    node = node->firstChild();
                    continue;
                }
                endElement(writer, node);
                break;
            case Node::TEXT_NODE:
                writeText(writer, static_cast<const CharacterData*>(node)->data());
                break;
            case Node::CDATA_SECTION_NODE: {
                const std::string& data = static_cast<const CharacterData*>(node)->data();
                writer.startCDATA();
                writer.characters(data);
                writer.endCDATA();
                break;
            }
            case Node::COMMENT_NODE: {
                const std::string& data = static_cast<const CharacterData*>(node)->data();
                writer.comment(data.c_str(), 0, static_cast<int>(data.size()));
                break;
            }
            case Node::PROCESSING_INSTRUCTION_NODE: {
                const auto* instruction = static_cast<const Poco::XML::ProcessingInstruction*>(node);
                writer.processingInstruction(instruction->target(), instruction->data());
                break;
            }
            default:
                break;
        }
        if (static_cast<std::size_t>(stream.tellp()) > maxBytes) return WriteResult::TooLarge;
        // Up past every element whose last child this was, closing each.
        while (!node->nextSibling()) {
            node = node->parentNode();
            if (node == document) break;
            endElement(writer, node);
        }
        node = node == document ? nullptr : node->nextSibling();
    }
    writer.endDocument();
    return WriteResult::Written;
}

enum class ReadResult { Read, Unreadable, TooLarge };

// The file's bytes up to the first NUL, read only when it is a regular file
// within the size limit. `why` says what stopped the read.
ReadResult readSettingsText(const std::string& path, std::string& text, std::string& why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        why = std::strerror(errno);
        return ReadResult::Unreadable;
    }
    struct stat st {};
    ReadResult result = ReadResult::Read;
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
        result = ReadResult::Unreadable;
    } else if (S_ISDIR(st.st_mode)) {
        why = std::strerror(EISDIR);
        result = ReadResult::Unreadable;
    } else if (!S_ISREG(st.st_mode)) {
        why = "Not a regular file";
        result = ReadResult::Unreadable;
    } else if (static_cast<unsigned long long>(st.st_size) > kSettingsMaxBytes) {
        result = ReadResult::TooLarge;
    }
    std::string bytes;
    char block[16384];
    while (result == ReadResult::Read) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0) {
            if (errno == EINTR) continue;
            why = std::strerror(errno);
            result = ReadResult::Unreadable;
        } else if (n == 0) {
            break;
        } else if (bytes.size() + static_cast<std::size_t>(n) > kSettingsMaxBytes) {
            result = ReadResult::TooLarge;  // it grew while being read
        } else {
            bytes.append(block, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    if (result == ReadResult::TooLarge) {
        why = "Larger than " + std::to_string(kSettingsMaxBytes) + " bytes";
    }
    if (result == ReadResult::Read) text = bytes.substr(0, bytes.find('\0'));
    return result;
}

}  // namespace

bool ofXml::load(const std::string& path) {
    loadProblem_.clear();
    interruptedSaveReports_.clear();
    ofFile file(path, ofFile::Reference, true);
    std::string why;
    const std::string target = settingsLinkTarget(file.path(), why);
    // A link loop exists although nothing can be reached through it.
    if (!file.exists() && why.empty()) {
        // A copy an in-place save left is never put back here, but said.
        interruptedSaveReports_ = restoreInterruptedSave(target).reports;
        ofLogError(kModule) << "couldn't load, \"" << file.getFileName() << "\" not found";
        return false;
    }
    // Another process's save of the file waits while it is put right and
    // read, so the text read is never one half written.
    std::optional<SettingsFileLock> lock;
    if (!target.empty()) {
        lock.emplace(target);
        if (lock->busy()) {
            why = SettingsFileLock::busyReason();
        } else {
            const SettingsRestoreResult restore = restoreInterruptedSave(target);
            interruptedSaveReports_ = restore.reports;
            if (restore.tornLeft) why = "a save was cut short and left it torn";
        }
    }
    // A text that is not taken gets the parser's line; a file that exists
    // but cannot be read at all gets none here. Either way `loadProblem`
    // says why, for the caller to tell the operator.
    bool loaded = false;
    std::string text;
    if (why.empty()) {
        switch (readSettingsText(file.path(), text, why)) {
            case ReadResult::Read:
                loaded = parseText(text);
                if (!loaded) {
                    why = lastParseError_;
                    ofLogError(kModule) << "parse error: " << why;
                }
                break;
            case ReadResult::TooLarge:
                ofLogError(kModule) << "parse error: " << why;
                break;
            case ReadResult::Unreadable:
                break;
        }
    }
    if (loaded) {
        currentElement = firstNode();
        if (unreadableFile_ == target) unreadableFile_.clear();
        return true;
    }
    resetDocument();
    loadProblem_ = why;
    unreadableFile_ = target;
    unreadableReason_ = why;
    return false;
}

bool ofXml::loadFromBuffer(const std::string& text) {
    if (parseText(text)) {
        currentElement = firstNode();
        return true;
    }
    ofLogError(kModule) << "parse error: " << lastParseError_;
    return false;
}

Node* ofXml::firstNode() const {
    // Navigation works from the root element; a comment or processing
    // instruction that a hand edit put ahead of it must not become the
    // cursor (nothing could be found below it, nor appended to it).
    Node* root = xmlDocument->documentElement();
    return root ? root : xmlDocument->firstChild();
}

bool ofXml::parseText(const std::string& text) {
    currentElement = nullptr;
    xmlDocument = nullptr;
    lastParseError_ = settingsTextLimitBreach(text);
    if (!lastParseError_.empty()) {
        resetDocument();
        return false;
    }
    try {
        xmlDocument = parseSettingsText(text);
        return true;
    } catch (const Poco::XML::SAXParseException& e) {
        lastParseError_ = e.message();
    } catch (const Poco::Exception& e) {
        // The library's exceptions describe themselves by their kind alone
        // ("Pool overflow"); the text beside it says which limit was met.
        lastParseError_ = DOMErrorMessage(static_cast<short>(std::atoi(e.what()))) + " (" + e.displayText() + ")";
    } catch (const std::exception& e) {
        lastParseError_ = DOMErrorMessage(static_cast<short>(std::atoi(e.what()))) + " (" + e.what() + ")";
    } catch (...) {
        lastParseError_ = DOMErrorMessage(0);
    }
    resetDocument();
    return false;
}

void ofXml::resetDocument() {
    xmlDocument = new Document;
    currentElement = nullptr;
}

bool ofXml::writeDocument(std::string& out, std::string& problem) const {
    std::ostringstream stream;
    bool written = true;
    {
        // The patch puts every text back before this returns, so the
        // document is unchanged as seen from outside.
        SafeTextPatch patch(const_cast<Document*>(xmlDocument.get()));
        try {
            if (writeNodes(xmlDocument.get(), stream, kSettingsMaxBytes) == WriteResult::TooLarge) {
                // The next load would refuse such a file.
                problem = "the settings would be larger than " + std::to_string(kSettingsMaxBytes) + " bytes";
                written = false;
            }
        } catch (const std::exception& e) {
            ofLogError(kModule) << "toString(): " << e.what();
            problem = "the settings could not be written as XML";
            written = false;
        }
    }
    out = stream.str();
    if (written && out.size() > kSettingsMaxBytes) {
        problem = "the settings would be larger than " + std::to_string(kSettingsMaxBytes) + " bytes";
        written = false;
    }
    return written;
}

std::string ofXml::toString() const {
    std::string text;
    std::string problem;
    // A partly written document would not parse again: give nothing instead.
    if (!writeDocument(text, problem)) return std::string();
    return text;
}

bool ofXml::save(const std::string& path) {
    saveProblem_.clear();
    keptAs_.clear();
    interruptedSaveReports_.clear();
    std::string text;
    if (!writeDocument(text, saveProblem_)) return false;
    const std::string resolved = ofToDataPath(path);
    std::string linkProblem;
    const std::string target = settingsLinkTarget(resolved, linkProblem);
    // A file that could not be read is kept beside before it is replaced.
    auto keepUnreadable = [&](std::string& reason) {
        if (unreadableFile_.empty() || unreadableFile_ != target) return true;
        std::string why;
        const std::string kept = keepUnreadableSettingsFile(resolved, why);
        if (kept.empty()) {
            reason = "it could not be read (" + unreadableReason_ + ") and could not be kept (" + why + ")";
            return false;
        }
        keptAs_ = kept;
        return true;
    };
    const SettingsWriteResult result = writeSettingsFile(resolved, text, keepUnreadable);
    interruptedSaveReports_ = result.restore.reports;
    if (!result.written) {
        saveProblem_ = result.reason;
        return false;
    }
    unreadableFile_.clear();
    return true;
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
