// The walks that write a parameter tree into the settings document and read
// it back. Both move the cursor down into each group and back up after it.
#include <typeinfo>

#include "ofLog.h"
#include "ofParameter.h"
#include "ofXml.h"

namespace {

// Each walk logs under the same module name as the rest of the settings document.
const char* const kModule = "ofXml";

// Matches the name string that type() reports against the typeid name of ofParameter<T>; a
// parameter of any other type fails every such test and reaches the string branch of deserialize.
template <typename T>
bool isParameterOf(const ofAbstractParameter& parameter) {
    return parameter.type() == typeid(ofParameter<T>).name();
}

bool isGroup(const ofAbstractParameter& parameter) {
    return parameter.type() == typeid(ofParameterGroup).name();
}

// A missing child would yield T(), but deserialize calls this only after hasChild has found the
// element.
template <typename T>
void readInto(const ofXml& xml, const std::string& name, ofAbstractParameter& parameter) {
    parameter.cast<T>().set(xml.getValue<T>(name, T()));
}

}  // namespace

// A group becomes an element holding its members; setTo moves down and setToParent moves back, so
// the cursor ends where it began. An existing element of that name is reused, so saving twice into
// one document updates values rather than duplicating tags.
void ofXml::serialize(const ofAbstractParameter& parameter) {
    if (!parameter.isSerializable()) return;
    std::string name = parameter.getEscapedName();
    if (name.empty()) name = "UnknownName";

    if (isGroup(parameter)) {
        if (!hasChild(name)) {
            addChild(name);
            ofLogVerbose(kModule) << "creating group " << name;
        }
        setTo(name);
        ofLogVerbose(kModule) << "group " << name;
        for (const auto& member : parameter.castGroup()) serialize(*member);
        ofLogVerbose(kModule) << "end group " << name;
        setToParent();
        return;
    }

    const std::string text = parameter.toString();
    if (!hasChild(name)) {
        addChild(name);
        ofLogVerbose(kModule) << "creating tag " << name;
    }
    ofLogVerbose(kModule) << "setting tag " << name << ": " << text;
    // An unchanged value leaves the element exactly as it is.
    setValue(name, text);
}

// A group absent from the document is skipped whole with the cursor unmoved, and an absent leaf
// keeps its current value.
void ofXml::deserialize(ofAbstractParameter& parameter) {
    if (!parameter.isSerializable()) return;
    const std::string name = parameter.getEscapedName();

    if (isGroup(parameter)) {
        if (setTo(name)) {
            for (auto& member : parameter.castGroup()) deserialize(*member);
            setToParent();
        }
        return;
    }

    if (!hasChild(name)) return;
    if (isParameterOf<int>(parameter)) {
        readInto<int>(*this, name, parameter);
    } else if (isParameterOf<float>(parameter)) {
        readInto<float>(*this, name, parameter);
    } else if (isParameterOf<bool>(parameter)) {
        readInto<bool>(*this, name, parameter);
    } else if (isParameterOf<long long>(parameter)) {
        readInto<long long>(*this, name, parameter);
    } else if (isParameterOf<std::string>(parameter)) {
        readInto<std::string>(*this, name, parameter);
    } else {
        // Any other type parses the text through its own fromString.
        parameter.fromString(getValue<std::string>(name, std::string()));
    }
}
