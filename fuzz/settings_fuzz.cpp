// Feeds arbitrary bytes to the settings document: as a file's text (parse, a
// load walk over a panel-like group, writing the text back) and as a value
// text (a save walk into an empty document). Neither may crash or leak, every
// text written must parse again, and load-and-save runs reach a fixed point
// by the second save. Inputs that start with a marker byte are turned into
// deep nestings and long tokens instead, which the input length limit alone
// would never reach, or into document types whose processing instructions,
// comments, quotes and brackets surround entity declarations and deep
// nestings. Whatever loads must hold the depth and size limits.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include <Poco/DOM/NamedNodeMap.h>
#include <Poco/DOM/Node.h>

#include "ofLog.h"
#include "ofParameter.h"
#include "SettingsTextLimits.h"
#include "ofXml.h"

namespace {

struct Parameters {
    ofParameter<int> fps{"FPS", 60};
    ofParameter<float> scale{"Scale", 1.5f};
    ofParameter<bool> loop{"Loop", true};
    ofParameter<long long> big{"Big", 1};
    ofParameter<std::string> name{"Name", "n"};
    ofParameter<ofVec2f> position{"Position", ofVec2f(1, 2)};
    ofParameter<ofColor> color{"Main Color", ofColor(1, 2, 3, 4)};
    ofParameter<bool> button{"Render", false};
    ofParameter<int> inner{"Inner", 3};
    ofParameterGroup nested;
    ofParameterGroup group;

    Parameters() {
        button.setSerializable(false);
        nested.setName("Sub group");
        nested.add(inner);
        for (ofAbstractParameter* p : std::initializer_list<ofAbstractParameter*>{
                 &fps, &scale, &loop, &big, &name, &position, &color, &button, &nested}) {
            group.add(*p);
        }
    }
};

// A save refuses a text beyond the size limit, so only the others must parse.
void mustParse(const std::string& text) {
    if (text.empty() || text.size() > kSettingsMaxBytes) return;
    ofXml again;
    if (!again.loadFromBuffer(text)) std::abort();
}

// One start-up load and exit save of the panel-like group over `text`.
std::string loadAndSave(const std::string& text) {
    Parameters parameters;
    ofXml xml;
    xml.loadFromBuffer(text);
    xml.deserialize(parameters.group);
    xml.serialize(parameters.group);
    return xml.toString();
}

const unsigned char kGenerate = 0xFE;
const unsigned char kDocumentType = 0xFD;

// Aborts when a loaded document is deeper, holds more (elements and
// attributes charged what they take at least when written, text and CDATA
// what they hold) or more distinct element and attribute names than a load
// may let through.
void mustHoldLimits(const ofXml& xml) {
    std::size_t held = 0;
    std::set<std::string> names;
    int depth = 0;
    int deepest = 0;
    const Poco::XML::Node* node = xml.xmlDocument->firstChild();
    while (node) {
        switch (node->nodeType()) {
            case Poco::XML::Node::ELEMENT_NODE: {
                deepest = std::max(deepest, depth + 1);
                held += node->nodeName().size() + 3;
                names.insert(node->nodeName());
                Poco::XML::AutoPtr<Poco::XML::NamedNodeMap> attributes = node->attributes();
                for (unsigned long k = 0; k < attributes->length(); ++k) {
                    const Poco::XML::Node* attribute = attributes->item(k);
                    held += attribute->nodeName().size() + attribute->nodeValue().size() + 4;
                    names.insert(attribute->nodeName());
                }
                break;
            }
            case Poco::XML::Node::TEXT_NODE:
            case Poco::XML::Node::CDATA_SECTION_NODE:
                held += node->nodeValue().size();
                break;
            default:
                break;
        }
        if (node->firstChild()) {
            node = node->firstChild();
            ++depth;
            continue;
        }
        while (node && !node->nextSibling()) {
            node = node->parentNode();
            --depth;
            if (node == xml.xmlDocument.get()) node = nullptr;
        }
        if (node) node = node->nextSibling();
    }
    if (deepest > kSettingsMaxDepth || held > kSettingsMaxBytes || names.size() > std::size_t(kSettingsMaxNames)) {
        std::abort();
    }
}

// A document nested `depth` levels deep around one token of `length` bytes
// (a comment, an attribute value, a text, a CDATA section or an element
// name), with the input's remaining bytes inside.
std::string generated(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return std::string();
    const int depth = ((data[1] << 8) | data[2]) % 600;
    // Lengths spread over the powers of two up to half the size limit (the
    // parser's slow scan of long tokens keeps longer ones from paying off),
    // and one just past the limit.
    const int bits = data[3] % 20;
    const std::size_t length = bits == 19 ? kSettingsMaxBytes + 1 : (std::size_t(1) << bits) + data[4];
    const std::string filler(reinterpret_cast<const char*>(data + 5), size - 5);
    const std::string long_(length, 'x');
    std::string token;
    switch (data[4] % 5) {
        case 0: token = "<!--" + long_ + "-->"; break;
        case 1: token = "<e a=\"" + long_ + "\"/>"; break;
        case 2: token = long_; break;
        case 3: token = "<![CDATA[" + long_ + "]]>"; break;
        default: token = "<" + long_ + "/>"; break;
    }
    std::string text = "<group>";
    for (int i = 0; i < depth; ++i) text += "<Name>";
    text += filler + token;
    for (int i = 0; i < depth; ++i) text += "</Name>";
    return text + "</group>";
}

// A document type built from the input's bytes, each picking a piece that
// a scan of the raw bytes could misread (quotes and brackets inside
// instructions and comments, declarations of entities and of default
// attributes that multiply), then a root nested as deep as the next two
// bytes say around references to the entities.
std::string documentType(const std::uint8_t* data, std::size_t size) {
    static const char* const pieces[] = {
        "<?x ' ?>", "<?x \" ?>", "<?a [ ?>", "<?a ] ?>", "<!-- ' -->", "<!-- [ -->", "<!-- ]> -->",
        "<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">",
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">", "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">",
        "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">", "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">",
        "<!ENTITY n \"<Name><Name><Name><Name>\">", "<!ATTLIST group a CDATA \"]>\">", "<!ELEMENT group ANY>",
        "%p;", "'", "\"", "[", "]", " ",
        // Defaults that every Name multiplies, and one that refers to an
        // entity nobody declares.
        ("<!ATTLIST Name a0 CDATA '' a1 CDATA '' a2 CDATA '' a3 CDATA '' a4 CDATA '' a5 CDATA '' a6 CDATA '' a7 "
         "CDATA '' a8 CDATA '' a9 CDATA '' b0 CDATA '' b1 CDATA '' b2 CDATA '' b3 CDATA '' b4 CDATA '' b5 CDATA ''>"),
        "<!ATTLIST Name c CDATA '&q;'>",
    };
    const std::size_t count = sizeof pieces / sizeof pieces[0];
    if (size < 3) return std::string();
    const int depth = ((data[1] << 8) | data[2]) % 1200;
    // An external part makes the parser drop, silently, a reference it
    // cannot resolve in an attribute value.
    std::string text = data[2] & 1 ? "<!DOCTYPE group SYSTEM \"group.dtd\" [" : "<!DOCTYPE group [";
    for (std::size_t i = 3; i < size; ++i) text += pieces[data[i] % count];
    text += data[2] & 2 ? "]>\n<group a=\"&q;\">" : "]>\n<group>";
    for (int i = 0; i < depth; ++i) text += "<Name>";
    text += "&e;&n;";
    for (int i = 0; i < depth; ++i) text += "</Name>";
    return text + "</group>";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ofSetLogLevel(OF_LOG_SILENT);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes;
    if (size > 0 && data[0] == kGenerate) {
        bytes = generated(data, size);
    } else if (size > 0 && data[0] == kDocumentType) {
        bytes = documentType(data, size);
    } else {
        bytes.assign(reinterpret_cast<const char*>(data), size);
    }

    {
        Parameters parameters;
        ofXml xml;
        // Files are read up to their first NUL byte.
        if (xml.loadFromBuffer(bytes.substr(0, bytes.find('\0')))) {
            mustHoldLimits(xml);
            // Nothing declares "q": a document type that refers to it in an
            // attribute or a default never loads.
            if (size > 0 && data[0] == kDocumentType && bytes.find("&q;") != std::string::npos) std::abort();
        }
        xml.deserialize(parameters.group);
        mustParse(xml.toString());
        xml.serialize(parameters.group);
        mustParse(xml.toString());
    }
    {
        // Start-up and exit, three runs: the second and third files agree.
        const std::string first = loadAndSave(bytes.substr(0, bytes.find('\0')));
        const std::string second = loadAndSave(first);
        if (loadAndSave(second) != second) std::abort();
    }
    {
        Parameters parameters;
        parameters.name.setWithoutEventNotifications(bytes);
        ofXml xml;
        xml.serialize(parameters.group);
        const std::string text = xml.toString();
        mustParse(text);
        ofXml back;
        back.loadFromBuffer(text);
        back.deserialize(parameters.group);
    }
    return 0;
}
