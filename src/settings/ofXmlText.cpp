// The settings document's text: reading a file into the DOM and writing the
// DOM back out as the file's exact bytes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include <Poco/DOM/CharacterData.h>
#include <Poco/DOM/DOMParser.h>
#include <Poco/DOM/DOMWriter.h>
#include <Poco/DOM/Element.h>
#include <Poco/SAX/SAXException.h>
#include <Poco/SAX/XMLReader.h>
#include <Poco/XML/XMLWriter.h>

#include "ofFileUtils.h"
#include "ofLog.h"
#include "SettingsFileWrite.h"
#include "SettingsTextLimits.h"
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
    ofFile file(path, ofFile::Reference, true);
    if (!file.exists()) {
        ofLogError(kModule) << "couldn't load, \"" << file.getFileName() << "\" not found";
        return false;
    }
    std::string linkProblem;
    const std::string target = settingsLinkTarget(file.path(), linkProblem);
    std::string text;
    std::string why;
    bool loaded = false;
    switch (readSettingsText(file.path(), text, why)) {
        case ReadResult::Read:
            loaded = loadFromBuffer(text);
            if (!loaded) why = lastParseError_;
            break;
        case ReadResult::Unreadable:
            // What cannot be read loads as an empty text does.
            loadFromBuffer(std::string());
            break;
        case ReadResult::TooLarge:
            ofLogError(kModule) << "parse error: " << why;
            resetDocument();
            break;
    }
    if (loaded) {
        if (unreadableFile_ == target) unreadableFile_.clear();
        return true;
    }
    loadProblem_ = why;
    unreadableFile_ = target;
    unreadableReason_ = why;
    return false;
}

bool ofXml::loadFromBuffer(const std::string& text) {
    if (parseText(text)) {
        // Navigation works from the root element; a comment or processing
        // instruction that a hand edit put ahead of it must not become the
        // cursor (nothing could be found below it, nor appended to it).
        Node* root = xmlDocument->documentElement();
        currentElement = root ? root : xmlDocument->firstChild();
        return true;
    }
    ofLogError(kModule) << "parse error: " << lastParseError_;
    return false;
}

bool ofXml::parseText(const std::string& text) {
    currentElement = nullptr;
    xmlDocument = nullptr;
    lastParseError_ = settingsTextLimitBreach(text);
    if (!lastParseError_.empty()) {
        resetDocument();
        return false;
    }
    Poco::XML::DOMParser parser;
    // Element names stay as written: with namespace processing a default
    // namespace would come back out under generated prefixes, under which
    // no value is found again.
    parser.setFeature(Poco::XML::XMLReader::FEATURE_NAMESPACES, false);
    try {
        xmlDocument = parser.parseString(text);
        return true;
    } catch (const Poco::XML::SAXParseException& e) {
        lastParseError_ = e.message();
    } catch (const std::exception& e) {
        lastParseError_ = DOMErrorMessage(static_cast<short>(std::atoi(e.what())));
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
    saveProblem_.clear();
    keptAs_.clear();
    std::string text;
    if (!writeDocument(text)) {
        saveProblem_ = "the settings could not be written as XML";
        return false;
    }
    if (text.size() > kSettingsMaxBytes) {
        // The next load would refuse such a file.
        saveProblem_ = "the settings would be larger than " + std::to_string(kSettingsMaxBytes) + " bytes";
        return false;
    }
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
