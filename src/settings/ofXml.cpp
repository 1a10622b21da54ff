#include "ofXml.h"

#include <Poco/DOM/DOMException.h>
#include <Poco/DOM/Element.h>
#include <Poco/DOM/Text.h>

#include "ofLog.h"
#include "ofStringConv.h"

using Poco::XML::AutoPtr;
using Poco::XML::Document;
using Poco::XML::Element;
using Poco::XML::Node;
using Poco::XML::Text;

namespace {

const char* const kModule = "ofXml";

std::size_t countParentSteps(const std::string& path) {
    std::size_t count = 0;
    for (std::size_t at = path.find("../"); at != std::string::npos; at = path.find("../", at + 3)) ++count;
    return count;
}

// Whitespace with a line break, standing in an element that also holds
// markup, is what the writer's layout put there (a line break and the
// indentation before a tag, a comment or a processing instruction). It is not
// part of the value: read back, it would grow the value with every save.
bool isLayoutText(const Node* node) {
    if (node->nodeType() != Node::TEXT_NODE) return false;
    const std::string& data = node->nodeValue();
    return data.find('\n') != std::string::npos && data.find_first_not_of(" \t\r\n") == std::string::npos;
}

bool holdsMarkup(const Node* node) {
    for (const Node* child = node->firstChild(); child; child = child->nextSibling()) {
        switch (child->nodeType()) {
            case Node::ELEMENT_NODE:
            case Node::COMMENT_NODE:
            case Node::PROCESSING_INSTRUCTION_NODE:
                return true;
            default:
                break;
        }
    }
    return false;
}

// Text and CDATA below the node at every depth, in document order, less the
// writer's layout; comments and processing instructions contribute nothing.
// Walked with a stack of its own, so no depth of a document can exhaust the
// thread's stack.
void appendInnerText(const Node* node, std::string& out) {
    struct Level {
        const Node* next;
        bool markup;
    };
    std::vector<Level> stack{{node->firstChild(), holdsMarkup(node)}};
    while (!stack.empty()) {
        const Node* child = stack.back().next;
        if (!child) {
            stack.pop_back();
            continue;
        }
        stack.back().next = child->nextSibling();
        const bool markup = stack.back().markup;
        switch (child->nodeType()) {
            case Node::TEXT_NODE:
                if (!(markup && isLayoutText(child))) out += child->nodeValue();
                break;
            case Node::CDATA_SECTION_NODE:
                out += child->nodeValue();
                break;
            case Node::ELEMENT_NODE:
                stack.push_back({child->firstChild(), holdsMarkup(child)});
                break;
            default:
                break;
        }
    }
}

std::string innerText(const Node* node) {
    std::string text;
    appendInnerText(node, text);
    return text;
}

}  // namespace

ofXml::ofXml() : xmlDocument(new Document) {}

ofXml::~ofXml() {
    currentElement = nullptr;
    xmlDocument = nullptr;
}

Node* ofXml::childElement(const std::string& name) const {
    if (!currentElement) return nullptr;
    for (Node* child = currentElement->firstChild(); child; child = child->nextSibling()) {
        if (child->nodeType() == Node::ELEMENT_NODE && child->nodeName() == name) return child;
    }
    return nullptr;
}

bool ofXml::addChild(const std::string& name) {
    // A name with "/" becomes a chain of nested elements, one per token, so
    // that no element name ever holds a path separator.
    std::vector<std::string> tokens;
    if (name.find('/') != std::string::npos) tokens = tokenize(name, "/");
    if (tokens.empty()) tokens.push_back(name);
    try {
        AutoPtr<Element> top = xmlDocument->createElement(tokens.front());
        Element* bottom = top;
        for (std::size_t i = 1; i < tokens.size(); ++i) {
            AutoPtr<Element> next = xmlDocument->createElement(tokens[i]);
            bottom->appendChild(next);
            bottom = next;
        }
        if (currentElement) {
            currentElement->appendChild(top);
        } else {
            xmlDocument->appendChild(top);
            currentElement = top;
        }
    } catch (const Poco::Exception& e) {
        // Reachable when the cursor stands on a node that cannot hold
        // children (an attribute reached by a hand-written path), or when
        // the document's name pool has no room for one more name.
        ofLogWarning(kModule) << "addChild(): " << e.displayText();
        return false;
    }
    return true;
}

bool ofXml::setTo(const std::string& path) {
    if (!currentElement) {
        Element* root = xmlDocument->documentElement();
        if (!root) {
            ofLogWarning(kModule) << "setTo(): empty document";
            return false;
        }
        currentElement = root;
    }

    Element* root = xmlDocument->documentElement();
    if (root && currentElement == root && path == root->nodeName()) return true;

    Node* from = currentElement;
    std::string lookup = path;
    if (std::size_t steps = countParentSteps(path)) {
        for (std::size_t i = 0; i < steps; ++i) {
            Node* parent = from->parentNode();
            if (!parent) {
                ofLogWarning(kModule) << "setCurrentElement(): parent is nullptr.";
                return false;
            }
            from = parent;
        }
        if (path.size() == 3 * steps) {
            currentElement = from;
            return true;
        }
        lookup = path.substr(3 * steps);
    } else if (path.find("//") != std::string::npos) {
        from = xmlDocument;
    }

    Node* found = from->getNodeByPath(lookup);
    if (!found) {
        ofLogWarning(kModule) << "setCurrentElement(): passed invalid path \"" << lookup << "\"";
        return false;
    }
    currentElement = found;
    return true;
}

bool ofXml::setToParent() {
    if (!currentElement) return false;
    Node* parent = currentElement->parentNode();
    if (!parent) {
        ofLogWarning(kModule) << "setToParent(): current element has no parent";
        return false;
    }
    currentElement = parent;
    return true;
}

bool ofXml::setValue(const std::string& path, const std::string& value) {
    if (!currentElement) {
        ofLogWarning(kModule) << "setValue(): no element set yet";
        return false;
    }
    Node* target = currentElement->getNodeByPath(path);
    if (!target) {
        ofLogWarning(kModule) << "setValue(): path \"" << path << "\" doesn't exist";
        return false;
    }
    // The element's value is its inner text. An unchanged value leaves the
    // element exactly as it is; a changed one becomes the element's only
    // text, where its first own text stood, and takes the place of every
    // other text, CDATA section and child element that carried text.
    // Comments, processing instructions and empty child elements stay.
    if (innerText(target) == value && (target->firstChild() || value.empty())) return true;
    try {
        std::vector<Node*> replaced;
        Node* place = nullptr;
        for (Node* child = target->firstChild(); child; child = child->nextSibling()) {
            switch (child->nodeType()) {
                case Node::TEXT_NODE:
                case Node::CDATA_SECTION_NODE:
                    if (!place && !isLayoutText(child)) place = child;
                    replaced.push_back(child);
                    break;
                case Node::ELEMENT_NODE:
                    if (!innerText(child).empty()) replaced.push_back(child);
                    break;
                default:
                    break;
            }
        }
        AutoPtr<Text> text = xmlDocument->createTextNode(value);
        if (place) {
            target->insertBefore(text, place);
        } else {
            target->appendChild(text);
        }
        for (Node* old : replaced) target->removeChild(old);
        return true;
    } catch (const Poco::XML::DOMException&) {
        // A path in the attribute form names a node that takes no children.
    }
    return false;
}

std::vector<std::string> ofXml::tokenize(const std::string& text, const std::string& delimiters) {
    std::vector<std::string> tokens;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find_first_of(delimiters, start);
        if (end == std::string::npos) end = text.size();
        if (end != start) tokens.push_back(text.substr(start, end - start));
        start = text.find_first_not_of(delimiters, end);
        if (start == std::string::npos) break;
    }
    if (text.empty()) tokens.push_back("");
    return tokens;
}

ofXml::ValueLookup ofXml::findValueText(const std::string& path, std::string& text) const {
    if (!currentElement) return ValueLookup::Missing;
    if (path.empty()) {
        Node* first = currentElement->firstChild();
        if (first && first->nodeType() == Node::TEXT_NODE) {
            appendInnerText(currentElement, text);
            return ValueLookup::Found;
        }
        ofLogWarning(kModule) << "getValue(): path \"" << path << "\" not found when getting value";
        return ValueLookup::UseDefault;
    }
    Node* element = childElement(path);
    if (!element) return ValueLookup::Missing;
    appendInnerText(element, text);
    return ValueLookup::Found;
}

template <typename T>
T ofXml::getValue(const std::string& path, const T& defaultValue) const {
    std::string text;
    switch (findValueText(path, text)) {
        case ValueLookup::Found:
            return ofFromString<T>(text);
        case ValueLookup::UseDefault:
            return defaultValue;
        case ValueLookup::Missing:
            break;
    }
    return T{};
}

template std::string ofXml::getValue<std::string>(const std::string&, const std::string&) const;
template int ofXml::getValue<int>(const std::string&, const int&) const;
template float ofXml::getValue<float>(const std::string&, const float&) const;
template bool ofXml::getValue<bool>(const std::string&, const bool&) const;
template long long ofXml::getValue<long long>(const std::string&, const long long&) const;
