// Odd settings files through the program's own start-up load and exit save:
// what the operator is told (message log and standard error), what the file
// holds afterwards, and where an unreadable original was kept.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "LogCapture.h"
#include "SettingsSaveCopy.h"
#include "TempBundle.h"
#include "ofApp.h"
#include "ofAppTestDriver.h"

namespace fs = std::filesystem;

namespace {

// The exit save of an untouched start (no frame ran, so FPS is still 60).
const std::string kFresh =
    "<group>\n\t<FPS>60</FPS>\n\t<Position>0, 0</Position>\n\t<In_Interval>1000</In_Interval>\n"
    "\t<Show_Interval>5000</Show_Interval>\n\t<Out_Interval>1000</Out_Interval>\n\t<Loop>1</Loop>\n"
    "\t<Name>Orvek Manstrel</Name>\n\t<Affiliation>Pellimar Studio\nDepartment of Vostrel\n"
    "Graduate School of Quennard\nTarvesh Univeristy</Affiliation>\n\t<Record_Frame>0</Record_Frame>\n"
    "\t<timeline>0</timeline>\n\t<Main_Color>255, 255, 255, 255</Main_Color>\n"
    "\t<logo_Color_1>255, 255, 255, 255</logo_Color_1>\n\t<logo_Color_2>255, 255, 255, 255</logo_Color_2>\n"
    "\t<Background_Color>55, 55, 55, 255</Background_Color>\n</group>\n";

std::string repeat(const std::string& piece, int times) {
    std::string out;
    out.reserve(piece.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

struct AppRun {
    std::vector<std::string> startLog;  // the message log after start-up
    std::vector<std::string> exitLog;   // what the exit added to it
    std::vector<std::string> errors;    // error lines of the panel (standard error)
    std::vector<std::string> parseErrors;  // the settings document's parse-error lines (standard error)
    std::string name;                   // the caption's name after start-up
};

AppRun startAndQuit(const TempBundle& bundle) {
    AppRun run;
    LogCapture log;
    auto app = std::make_shared<ofApp>();
    {
        ofAppTestDriver driver(app, ofAppTestDriver::Options::runningIn(bundle.binDir()));
        driver.setup();
        run.startLog = app->messageLog;
        run.name = app->nameString;
        driver.close();
        run.exitLog.assign(app->messageLog.begin() + static_cast<long>(run.startLog.size()), app->messageLog.end());
    }
    for (auto& line : log.lines()) {
        if (line.level == OF_LOG_ERROR && line.module == "ofxGui") run.errors.push_back(line.message);
        if (line.level == OF_LOG_ERROR && line.module == "ofXml" && line.message.rfind("parse error: ", 0) == 0) {
            run.parseErrors.push_back(line.message);
        }
    }
    return run;
}

}  // namespace

TEST(AppSettingsFile, OddFilesAreKeptAndReportedWhileStartUpAndExitGoOn) {
    const std::string ampersand = "<group>\n\t<Name>Smith & Sons</Name>\n\t<Main_Color>1, 2, 3, 255</Main_Color>\n</group>\n";
    std::string utf16 = "\xff\xfe";
    for (char c : std::string("<group><Name>x</Name></group>\n")) utf16 += std::string(1, c) + '\0';
    struct Case {
        const char* name;
        std::string bytes;
        std::function<void(const TempBundle&)> prepare;  // more to set up
        std::string reason;   // why the file could not be read ("" when it could)
        std::string keptAs;   // where the exit save kept it ("" when it kept nothing)
        std::string saveFailure;  // why the exit save wrote nothing
        std::string loadedName;
        std::string after;        // the file afterwards ("" when no file is expected)
        // What start-up says of a save cut short, after "settings file <name>: ".
        std::string interrupted = "";
        bool copyStays = false;   // the copy is left as it is (and said so again at exit)
        std::string torn = "";    // kept aside by the start (as settings.xml.broken)
    };
    const std::string deepBehindInstruction =
        "<!DOCTYPE group [<?a [ ?>]>\n<group>\n\t" + repeat("<Name>", 50000) + repeat("</Name>", 50000) + "\n</group>\n";
    std::string entities = "<!ENTITY a \"" + std::string(60, 'a') + "\">";
    for (char name = 'b'; name <= 'g'; ++name) {
        entities += std::string("<!ENTITY ") + name + " \"" + repeat(std::string("&") + char(name - 1) + ";", 6) + "\">";
    }
    const std::string entitiesBetweenInstructions =
        "<!DOCTYPE group [<?x ' ?>" + entities + "<?x ' ?>]>\n<group>\n\t<Name>&g;</Name>\n</group>\n";
    // A save in place from "Bob" to "Alice", cut short after 17 bytes, and
    // the copy it kept.
    const std::string bob = "<group>\n\t<Name>Bob</Name>\n</group>\n";
    const std::string alice = "<group>\n\t<Name>Alice</Name>\n</group>\n";
    const std::string torn = alice.substr(0, 17) + bob.substr(17) + std::string(alice.size() - bob.size(), '\0');
    auto copyBobToAlice = [&](const TempBundle& b) {
        SettingsSaveCopy copy;
        ASSERT_TRUE(identifySavedFile(b.dataFile("settings.xml"), copy));
        copy.oldText = bob;
        copy.newText = alice;
        TempBundle::writeFile(b.dataFile("settings.xml.saving"), settingsSaveCopyBytes(copy));
    };
    std::string attributeList;
    for (int i = 0; i < 450; ++i) attributeList += " a" + std::to_string(i) + " CDATA \"\"";
    const std::string defaultAttributes =
        "<!DOCTYPE group [<!ATTLIST e" + attributeList + ">]>\n<group>\n" + repeat("<e/>", 20000) + "\n</group>\n";
    // Each survives the exit save where it was, byte for byte; the panel's
    // other values follow, as in a save over any file that lacks them.
    std::string unknown;
    for (int i = 0; i < 600; ++i) {
        unknown += "\t<Unknown_" + std::to_string(i) + " n=\"" + std::to_string(i) + "\">v</Unknown_" + std::to_string(i) +
                   ">\n";
    }
    const std::string manyNames = "<group>\n\t<Name>Bob</Name>\n" + unknown + "</group>\n";
    std::string rest = kFresh.substr(std::string("<group>\n").size());
    const std::string freshName = "\t<Name>Orvek Manstrel</Name>\n";
    rest.erase(rest.find(freshName), freshName.size());
    const std::string manyNamesSaved = "<group>\n\t<Name>Bob</Name>\n" + unknown + "<group/>\n" + rest;
    const Case cases[] = {
        {"raw ampersand", ampersand, nullptr, "Invalid token in line 2 column 14", "settings.xml.broken", "",
         "Orvek Manstrel", kFresh},
        {"Latin-1 without declaration", "<group>\n\t<Name>M\xfcller</Name>\n</group>\n", nullptr,
         "Invalid token in line 2 column 8", "settings.xml.broken", "", "Orvek Manstrel", kFresh},
        {"UTF-16", utf16, nullptr, "Unclosed token in line 1 column 1", "settings.xml.broken", "", "Orvek Manstrel",
         kFresh},
        {"truncated", kFresh.substr(0, 200), nullptr, "No element found in line 9 column 0", "settings.xml.broken", "",
         "Orvek Manstrel", kFresh},
        {"50,000 levels", "<group>\n\t<Name>Deep</Name>\n\t<x>" + repeat("<a>", 50000) + repeat("</a>", 50000) +
                              "</x>\n</group>\n",
         nullptr, "Nested deeper than 256 levels in line 3 column 766", "settings.xml.broken", "", "Orvek Manstrel",
         kFresh},
        {"one 2 MiB token", "<group><!--" + std::string(2 << 20, 'x') + "--></group>", nullptr,
         "Larger than 1048576 bytes", "settings.xml.broken", "", "Orvek Manstrel", kFresh},
        {"entity declaration", "<!DOCTYPE group [<!ENTITY n \"Bob\">]><group><Name>&n;</Name></group>", nullptr,
         "Entity declarations are not supported in line 1 column 17", "settings.xml.broken", "", "Orvek Manstrel",
         kFresh},
        {"earlier kept file is not overwritten", ampersand,
         [](const TempBundle& b) { TempBundle::writeFile(b.dataFile("settings.xml.broken"), "earlier"); },
         "Invalid token in line 2 column 14", "settings.xml.broken.1", "", "Orvek Manstrel", kFresh},
        {"folder named settings.xml", "", [](const TempBundle& b) { fs::create_directory(b.dataFile("settings.xml")); },
         "Is a directory", "", "Is a directory", "Orvek Manstrel", ""},
        {"link into a missing folder", "",
         [](const TempBundle& b) { fs::create_symlink(b.root() + "/gone/settings.xml", b.dataFile("settings.xml")); },
         "", "", "", "Orvek Manstrel", ""},
        {"deep nesting behind a processing instruction in the document type", deepBehindInstruction, nullptr,
         "Nested deeper than 256 levels in line 3 column 1531", "settings.xml.broken", "", "Orvek Manstrel", kFresh},
        {"entities between two processing instructions", entitiesBetweenInstructions, nullptr,
         "Entity declarations are not supported in line 1 column 25", "settings.xml.broken", "", "Orvek Manstrel",
         kFresh},
        {"entity an external document type would declare",
         "<!DOCTYPE group SYSTEM \"group.dtd\">\n<group>\n\t<Name>&company;</Name>\n</group>\n", nullptr,
         "Undefined entity \"company\" in line 3 column 7", "settings.xml.broken", "", "Orvek Manstrel", kFresh},
        {"document type giving every element 450 default attributes", defaultAttributes, nullptr,
         "Larger than 1048576 bytes with the default attributes of its document type in line 3 column 1200",
         "settings.xml.broken", "", "Orvek Manstrel", kFresh},
        {"entity in an attribute with an external document type",
         "<!DOCTYPE group SYSTEM \"group.dtd\">\n<group>\n\t<Name>Bob</Name>\n\t<Extra a=\"before&foo;after\">x</Extra>\n"
         "</group>\n",
         nullptr, "Undefined entity \"foo\" in line 4 column 17", "settings.xml.broken", "", "Orvek Manstrel", kFresh},
        {"600 distinct unknown elements", manyNames, nullptr, "", "", "", "Bob", manyNamesSaved},
        {"named pipe", "", [](const TempBundle& b) { ::mkfifo(b.dataFile("settings.xml").c_str(), 0644); },
         "Not a regular file", "", "not a regular file", "Orvek Manstrel", ""},
        {"link loop", "",
         [](const TempBundle& b) {
             fs::create_symlink("loop.xml", b.dataFile("settings.xml"));
             fs::create_symlink("settings.xml", b.dataFile("loop.xml"));
         },
         "Too many levels of symbolic links", "", "Too many levels of symbolic links", "Orvek Manstrel", ""},
        // Torn as it stands, the file would read as "Alb".
        {"save cut short while writing in place", torn, copyBobToAlice, "", "", "", "Bob", "",
         "a save was cut short; put back the text it was replacing from settings.xml.saving, and kept what it had "
         "written as settings.xml.broken",
         false, torn},
        {"file fixed by hand beside an older copy", "<group>\n\t<Name>Fixed</Name>\n</group>\n", copyBobToAlice, "",
         "", "", "Fixed", "",
         "did not put back settings.xml.saving: the file was changed since the copy was made; kept the copy as "
         "settings.xml.saving.1"},
        {"copy that another user left", torn,
         [&](const TempBundle& b) {
             copyBobToAlice(b);
             ASSERT_EQ(::chown(b.dataFile("settings.xml.saving").c_str(), 65534, 65534), 0);
         },
         "", "", "", "Alb", "", "left settings.xml.saving as it is and did not put it back: it belongs to another user",
         true},
        {"carriage return reference in the value", "<group>\n\t<Name>Bob&#13;</Name>\n</group>\n", nullptr, "", "",
         "", "Bob\r", ""},
        {"comment inside the value", "<group>\n\t<Name><!-- stage name -->Bob</Name>\n</group>\n", nullptr, "", "",
         "", "Bob", ""},
        {"default namespace", "<group xmlns=\"urn:x\">\n\t<Name>Bob</Name>\n</group>\n", nullptr, "", "", "", "Bob",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempBundle bundle;
        const std::string path = bundle.dataFile("settings.xml");
        const std::string shown = path;
        if (!c.bytes.empty()) TempBundle::writeFile(path, c.bytes);
        if (c.prepare) c.prepare(bundle);
        const AppRun run = startAndQuit(bundle);
        EXPECT_EQ(run.name, c.loadedName);

        if (std::string(c.name) == "copy that another user left" && ::geteuid() != 0) continue;
        std::vector<std::string> startLines;
        if (!c.interrupted.empty()) {
            startLines.push_back("settings file " + shown + ": " + c.interrupted);
            EXPECT_EQ(fs::exists(shown + ".saving"), c.copyStays);
        }
        if (!c.torn.empty()) {
            EXPECT_EQ(TempBundle::readFile(shown + ".broken"), c.torn);
        }
        if (!c.reason.empty()) {
            startLines.push_back("settings file " + shown + " could not be read (" + c.reason +
                                 "); the panel keeps its values");
        }
        EXPECT_EQ(run.startLog, startLines);
        std::vector<std::string> exitLines;
        if (c.copyStays) exitLines.push_back("settings file " + shown + ": " + c.interrupted);
        if (!c.keptAs.empty()) {
            exitLines.push_back("settings file " + shown + " could not be read (" + c.reason + "); kept it as " +
                                c.keptAs);
            EXPECT_EQ(TempBundle::readFile(bundle.dataFile(c.keptAs)), c.bytes);
        }
        if (!c.saveFailure.empty()) exitLines.push_back("could not save settings file " + shown + ": " + c.saveFailure);
        if (std::string(c.name) == "link into a missing folder") {
            exitLines.push_back("could not save settings file " + shown + ": it links to " + bundle.root() +
                                "/gone/settings.xml, whose folder does not exist");
        }
        EXPECT_EQ(run.exitLog, exitLines);
        // Every line the operator sees also went to standard error.
        std::vector<std::string> all = startLines;
        all.insert(all.end(), exitLines.begin(), exitLines.end());
        EXPECT_EQ(run.errors, all);
        // A text that is not taken also gets the parser's own line, at
        // start-up and again at the exit save's load; what is no file at
        // all (its save fails too) gets none.
        std::vector<std::string> parseErrors;
        if (!c.reason.empty() && c.saveFailure.empty()) parseErrors.assign(2, "parse error: " + c.reason);
        EXPECT_EQ(run.parseErrors, parseErrors);

        if (!c.after.empty()) {
            EXPECT_EQ(TempBundle::readFile(path), c.after);
        } else if (c.reason.empty()) {
            // A readable file: later runs read the same value back, and the
            // second exit save is a fixed point.
            const std::string second = TempBundle::readFile(path);
            EXPECT_EQ(second.find("ns1"), std::string::npos);
            EXPECT_EQ(startAndQuit(bundle).name, c.loadedName);
            const std::string third = TempBundle::readFile(path);
            EXPECT_EQ(startAndQuit(bundle).name, c.loadedName);
            EXPECT_EQ(TempBundle::readFile(path), third);
        }
    }
}
