/*
 * Builds the panel's parameter group and the helpers that save it to, and load it from, a settings
 * file. The constructor keeps the five buttons out of the file and adds all nineteen parameters in
 * the panel's order, which is the order their elements appear in the file. Both helpers reload the
 * file into the shared document before they touch the group.
 */
#include "PanelParameters.h"

const char* const PanelParameters::kAffiliation =
    "Pellimar Studio\nDepartment of Vostrel\nGraduate School of Quennard\nTarvesh Univeristy";

PanelParameters::PanelParameters() {
    // These are actions, not settings: none of them gets an element in the file, as firstSaveText
    // shows.
    for (auto* button : {&savePng, &render, &changeName, &changeAffiliation, &deleteBackground}) {
        button->setSerializable(false);
    }
    group.setName("");
    // The order of these adds is the order of the elements in the saved file.
    group.add(fps);
    group.add(position);
    group.add(inInterval);
    group.add(showInterval);
    group.add(outInterval);
    group.add(loop);
    group.add(savePng);
    group.add(render);
    group.add(changeName);
    group.add(name);
    group.add(changeAffiliation);
    group.add(affiliation);
    group.add(deleteBackground);
    group.add(recordFrame);
    group.add(timeline);
    group.add(mainColor);
    group.add(logoColor1);
    group.add(logoColor2);
    group.add(backgroundColor);
}

void panelSave(ofXml& xml, const PanelParameters& panel, const std::string& path) {
    // Reloading first makes the write start from what is on disk, not from whatever this document
    // last held.
    xml.load(path);
    xml.serialize(panel.group);
    xml.save(path);
}

void panelLoad(ofXml& xml, PanelParameters& panel, const std::string& path) {
    xml.load(path);
    xml.deserialize(panel.group);
}

std::string firstSaveText() {
    // Spaces in parameter names become underscores in tags, and the affiliation's line breaks are
    // kept verbatim inside its element.
    return "<group>\n"
           "\t<FPS>30</FPS>\n"
           "\t<Position>0, 0</Position>\n"
           "\t<In_Interval>1000</In_Interval>\n"
           "\t<Show_Interval>5000</Show_Interval>\n"
           "\t<Out_Interval>1000</Out_Interval>\n"
           "\t<Loop>1</Loop>\n"
           "\t<Name>Orvek Manstrel</Name>\n"
           "\t<Affiliation>Pellimar Studio\n"
           "Department of Vostrel\n"
           "Graduate School of Quennard\n"
           "Tarvesh Univeristy</Affiliation>\n"
           "\t<Record_Frame>0</Record_Frame>\n"
           "\t<timeline>0</timeline>\n"
           "\t<Main_Color>255, 255, 255, 255</Main_Color>\n"
           "\t<logo_Color_1>255, 255, 255, 255</logo_Color_1>\n"
           "\t<logo_Color_2>255, 255, 255, 255</logo_Color_2>\n"
           "\t<Background_Color>55, 55, 55, 255</Background_Color>\n"
           "</group>\n";
}
