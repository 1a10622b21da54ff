#pragma once

#include <string>

#include "ofParameter.h"
#include "ofXml.h"

// The panel's parameter group as the settings file sees it: an unnamed group
// holding the nineteen controls' parameters in the panel's order, the five
// buttons marked not serializable.
struct PanelParameters {
    static const char* const kAffiliation;

    ofParameter<int> fps{"FPS", 60, 0, 200};
    ofParameter<ofVec2f> position{"Position", ofVec2f(0, 0), ofVec2f(0, 0), ofVec2f(1920, 1080)};
    ofParameter<int> inInterval{"In Interval", 1000, 1, 10000};
    ofParameter<int> showInterval{"Show Interval", 5000, 1, 10000};
    ofParameter<int> outInterval{"Out Interval", 1000, 1, 10000};
    ofParameter<bool> loop{"Loop", true};
    ofParameter<bool> savePng{"Save PNG", false};
    ofParameter<bool> render{"Render", false};
    ofParameter<bool> changeName{"Change name", false};
    ofParameter<std::string> name{"Name", "Orvek Manstrel"};
    ofParameter<bool> changeAffiliation{"Change Affiliation", false};
    ofParameter<std::string> affiliation{"Affiliation", kAffiliation};
    ofParameter<bool> deleteBackground{"Delete Background", false};
    ofParameter<int> recordFrame{"Record Frame", 0, 1, 600};
    ofParameter<int> timeline{"timeline", 0, 0, 30000};
    ofParameter<ofColor> mainColor{"Main Color", ofColor(255, 255, 255, 255)};
    ofParameter<ofColor> logoColor1{"logo Color 1", ofColor(255, 255, 255, 255)};
    ofParameter<ofColor> logoColor2{"logo Color 2", ofColor(255, 255, 255, 255)};
    ofParameter<ofColor> backgroundColor{"Background Color", ofColor(55, 55, 55, 255)};

    ofParameterGroup group;

    PanelParameters();
};

// What the panel's save icon and exit do: reload the file, write the group
// into the document, write the document back.
void panelSave(ofXml& xml, const PanelParameters& panel, const std::string& path);
// What start-up and the load icon do: reload the file, read the group back.
void panelLoad(ofXml& xml, PanelParameters& panel, const std::string& path);

// The file that a save of the set-up values (FPS measured at 30) writes into
// an empty document.
std::string firstSaveText();
