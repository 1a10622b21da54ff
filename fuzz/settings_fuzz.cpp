// Feeds arbitrary bytes to the settings document: as a file's text (parse, a
// load walk over a panel-like group, writing the text back) and as a value
// text (a save walk into an empty document). Neither may crash or leak, and
// every text written must parse again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ofLog.h"
#include "ofParameter.h"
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

void mustParse(const std::string& text) {
    if (text.empty()) return;
    ofXml again;
    if (!again.loadFromBuffer(text)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ofSetLogLevel(OF_LOG_SILENT);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    {
        Parameters parameters;
        ofXml xml;
        // Files are read up to their first NUL byte.
        xml.loadFromBuffer(bytes.substr(0, bytes.find('\0')));
        xml.deserialize(parameters.group);
        mustParse(xml.toString());
        xml.serialize(parameters.group);
        mustParse(xml.toString());
    }
    {
        Parameters parameters;
        parameters.name.setWithoutEventNotifications(bytes);
        ofXml xml;
        xml.serialize(parameters.group);
        const std::string text = xml.toString();
        ofXml back;
        if (!back.loadFromBuffer(text)) std::abort();
        back.deserialize(parameters.group);
    }
    return 0;
}
