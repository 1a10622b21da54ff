// The panel's values through "settings.xml": what each save writes, what
// each load restores, and that a save never damages the file on disk.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "LogCapture.h"
#include "PanelParameters.h"
#include "TempBundle.h"

namespace fs = std::filesystem;

namespace {

// Fixture for the settings tests: each test gets its own temporary bundle and the path of
// "settings.xml" inside its data folder, with helpers that read and write that file as raw bytes
// so the tests can compare exact text.
class SettingsFile : public ::testing::Test {
protected:
    LogCapture quiet;  // keeps the expected "not found" lines off the console
    TempBundle bundle{false};
    // Initialized from bundle, so it must stay declared after it: members are constructed in
    // declaration order, and moving it up would call dataFile on a bundle not yet built.
    std::string path = bundle.dataFile("settings.xml");

    // Exact bytes, including any CR or tab, so layout and line endings can be compared as well as
    // values.
    std::string file() const { return TempBundle::readFile(path); }
    void write(const std::string& bytes) const { TempBundle::writeFile(path, bytes); }

    // The text of a first save with the empty "group" element a later save
    // appends before the root's end tag.
    static std::string withEmptyGroup(std::string text) {
        // The text must end with exactly "</group>\n"; the insert point is its size minus these 9
        // characters, so "…\n</group>\n" becomes "…\n<group/>\n</group>\n".
        const std::string end = "</group>\n";
        text.insert(text.size() - end.size(), "<group/>\n");
        return text;
    }

    // Every file in the data folder, to see that no temporary is left behind.
    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        // A directory_iterator skips "." and ".." and gives no fixed order; the checks below only
        // ever expect a single entry, so order does not matter.
        for (auto& entry : fs::directory_iterator(bundle.dataDir())) names.push_back(entry.path().filename());
        return names;
    }
};

}  // namespace

// Three runs, each with a fresh ofXml and the same panel: the first writes the fresh text, the
// second appends one empty "group", and from then on the file stays the same.
TEST_F(SettingsFile, FirstSecondAndThirdSavesOfARun) {
    PanelParameters panel;
    panel.fps = 30;
    {
        ofXml xml;
        LogCapture log;
        // With no file yet, the load logs both the missing file and the empty document, and the
        // save that follows writes the whole file from scratch.
        panelLoad(xml, panel, path);  // start-up, no file yet
        EXPECT_TRUE(log.contains("ofXml", "couldn't load, \"settings.xml\" not found"));
        EXPECT_TRUE(log.contains("ofXml", "setTo(): empty document"));
        panelSave(xml, panel, path);  // exit
        EXPECT_EQ(file(), firstSaveText());
    }
    {
        ofXml xml;  // second run: its exit save appends one empty "group"
        panelLoad(xml, panel, path);
        panelSave(xml, panel, path);
        EXPECT_EQ(file(), withEmptyGroup(firstSaveText()));
    }
    {
        ofXml xml;  // third run adds nothing
        panelLoad(xml, panel, path);
        panelSave(xml, panel, path);
        // A second save from the same document in the same run also leaves the file unchanged.
        panelSave(xml, panel, path);
        EXPECT_EQ(file(), withEmptyGroup(firstSaveText()));
    }
}

TEST_F(SettingsFile, WalksLogEachStepAsVerboseLines) {
    ofParameterGroup group;
    ofParameter<int> fps("FPS", 30);
    // A parameter with an empty name is written and logged as "UnknownName".
    ofParameter<int> unnamed("", 4);
    ofParameter<bool> button("Render", false);
    // A parameter that is not serializable is skipped entirely: it is neither logged nor written.
    button.setSerializable(false);
    group.add(fps);
    group.add(unnamed);
    group.add(button);
    ofXml xml;
    // Captures at verbose level so the per-step lines of serialize are seen.
    LogCapture log(OF_LOG_VERBOSE);
    xml.serialize(group);
    std::vector<std::string> lines;
    // Joins module and message so the whole sequence can be compared in one step.
    for (auto& line : log.lines()) lines.push_back(line.module + ": " + line.message);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "ofXml: creating group group", "ofXml: group group", "ofXml: creating tag FPS",
                         "ofXml: setting tag FPS: 30", "ofXml: creating tag UnknownName",
                         "ofXml: setting tag UnknownName: 4", "ofXml: end group group"}));
    // Every step line is verbose, so it stays hidden at the default log level.
    for (auto& line : log.lines()) EXPECT_EQ(line.level, OF_LOG_VERBOSE);
    // Children are indented with one tab, and each line ends with "\n", including the last one.
    EXPECT_EQ(xml.toString(), "<group>\n\t<FPS>30</FPS>\n\t<UnknownName>4</UnknownName>\n</group>\n");
}

TEST_F(SettingsFile, LoadRestoresEveryValueAsStoredWithoutRangeChecks) {
    // Values outside ordinary ranges, trailing junk after digits, an empty element, a multi-line
    // text and a set button, all of which a load must take as they stand.
    write("<group>\n\t<FPS>45</FPS>\n\t<Position>960, 540</Position>\n\t<In_Interval>20000</In_Interval>\n"
          "\t<Out_Interval>60abc</Out_Interval>\n\t<Loop>0</Loop>\n\t<Save_PNG>1</Save_PNG>\n\t<Name/>\n"
          "\t<Affiliation>One\nTwo</Affiliation>\n\t<Main_Color>300, -1, 256, 128</Main_Color>\n</group>\n");
    PanelParameters panel;
    // Counts change notifications, to show a load sets each value once and through the parameter's
    // normal event.
    struct Counter {
        int notified = 0;
        void onChange(int&) { ++notified; }
    } counter;
    panel.inInterval.addListener(&counter, &Counter::onChange);
    ofXml xml;
    panelLoad(xml, panel, path);
    EXPECT_EQ(panel.fps.get(), 45);
    EXPECT_EQ(panel.position.get(), ofVec2f(960, 540));
    EXPECT_EQ(panel.inInterval.get(), 20000);
    EXPECT_EQ(counter.notified, 1);
    // "60abc" reads as 60: the leading digits are taken and the rest is ignored.
    EXPECT_EQ(panel.outInterval.get(), 60);
    EXPECT_FALSE(panel.loop.get());
    EXPECT_FALSE(panel.savePng.get());  // buttons are never read
    // The empty element "<Name/>" reads as the empty string.
    EXPECT_EQ(panel.name.get(), "");
    EXPECT_EQ(panel.affiliation.get(), "One\nTwo");
    // Colour components wrap modulo 256 rather than clamp: 300 becomes 44, -1 becomes 255 and 256
    // becomes 0; the alpha of 128 is kept.
    EXPECT_EQ(panel.mainColor.get(), ofColor(44, 255, 0, 128));
    // Elements that are missing leave their controls alone.
    EXPECT_EQ(panel.showInterval.get(), 5000);
    EXPECT_EQ(panel.backgroundColor.get(), ofColor(55, 55, 55, 255));
}

TEST_F(SettingsFile, PartialFileKeepsItsOrderAndGetsTheMissingElementsAppended) {
    // The hand file has a comment, an element the panel does not know and a set button, and these
    // are out of the panel's order.
    write("<group>\n\t<!-- hand note -->\n\t<Name>X</Name>\n\t<Custom>keep</Custom>\n\t<Save_PNG>1</Save_PNG>\n"
          "\t<FPS>45</FPS>\n</group>\n");
    PanelParameters panel;
    ofXml xml;
    panelLoad(xml, panel, path);
    EXPECT_EQ(panel.name.get(), "X");
    panel.fps = 30;
    // The save rewrites FPS where it stands and keeps the comment, "Custom" and Save_PNG as
    // written. It then appends the empty "group" and every element the file lacked, in panel
    // order, before the end tag.
    panelSave(xml, panel, path);
    EXPECT_EQ(file(),
              "<group>\n\t<!-- hand note -->\n\t<Name>X</Name>\n\t<Custom>keep</Custom>\n\t<Save_PNG>1</Save_PNG>\n"
              "\t<FPS>30</FPS>\n<group/>\n"
              "\t<Position>0, 0</Position>\n"
              "\t<In_Interval>1000</In_Interval>\n"
              "\t<Show_Interval>5000</Show_Interval>\n"
              "\t<Out_Interval>1000</Out_Interval>\n"
              "\t<Loop>1</Loop>\n"
              "\t<Affiliation>Pellimar Studio\nDepartment of Vostrel\nGraduate School of Quennard\n"
              "Tarvesh Univeristy</Affiliation>\n"
              "\t<Record_Frame>0</Record_Frame>\n"
              "\t<timeline>0</timeline>\n"
              "\t<Main_Color>255, 255, 255, 255</Main_Color>\n"
              "\t<logo_Color_1>255, 255, 255, 255</logo_Color_1>\n"
              "\t<logo_Color_2>255, 255, 255, 255</logo_Color_2>\n"
              "\t<Background_Color>55, 55, 55, 255</Background_Color>\n"
              "</group>\n");
}

TEST_F(SettingsFile, HandLaidOutFileKeepsItsLayoutOnResave) {
    std::string hand = firstSaveText();
    std::string crlf;
    // Builds the same document laid out by hand, with two-space indentation and CRLF line endings.
    for (std::size_t i = 0; i < hand.size(); ++i) {
        if (hand[i] == '\t') {
            crlf += "  ";
        } else if (hand[i] == '\n') {
            crlf += "\r\n";
        } else {
            crlf += hand[i];
        }
    }
    write(crlf);
    PanelParameters panel;
    panel.fps = 30;
    ofXml xml;
    // The save runs with no load first, so the layout it keeps comes from the file on disk.
    panelSave(xml, panel, path);
    std::string expected = firstSaveText();
    std::string twoSpaces;
    // Only the tabs are swapped for spaces in the expected text: the resave keeps two-space
    // indentation but writes LF line endings.
    for (char c : expected) twoSpaces += c == '\t' ? std::string("  ") : std::string(1, c);
    EXPECT_EQ(file(), withEmptyGroup(twoSpaces));
}

TEST_F(SettingsFile, SaveWithoutFileRewritesWhatTheLastCallLeftInPlace) {
    PanelParameters panel;
    panel.fps = 30;
    ofXml xml;
    panelSave(xml, panel, path);
    panelSave(xml, panel, path);  // now holds the empty "group"
    // With the file gone, the next save cannot read from disk and writes what the document already
    // holds, updated with the new name.
    fs::remove(path);
    panel.name = "Changed";
    panelSave(xml, panel, path);
    std::string expected = withEmptyGroup(firstSaveText());
    // 14 is the length of the name being replaced; the rest of the text, the empty "group"
    // included, stays as the second save left it.
    expected.replace(expected.find("Orvek Manstrel"), 14, "Changed");
    EXPECT_EQ(file(), expected);
    // A load in that state restores from the same document.
    fs::remove(path);
    PanelParameters other;
    // The load also finds no file and reads the values from the document left by the earlier
    // saves.
    panelLoad(xml, other, path);
    EXPECT_EQ(other.name.get(), "Changed");
}

TEST_F(SettingsFile, UnparsableFileIsReplacedByAFreshOne) {
    write("not xml at all");
    PanelParameters panel;
    panel.fps = 30;
    panel.name = "Kept";
    ofXml xml;
    LogCapture log;
    // Junk on disk counts as an empty document: the same warning is logged, and the panel keeps
    // the values it had.
    panelLoad(xml, panel, path);
    EXPECT_EQ(panel.name.get(), "Kept");
    EXPECT_TRUE(log.contains("ofXml", "setTo(): empty document"));
    // Puts back the values the fresh text carries, so the result can be compared whole.
    panel.name = "Orvek Manstrel";
    panelSave(xml, panel, path);
    // No empty "group" is added here, unlike a resave of a valid file: the junk is replaced as on
    // a first save.
    EXPECT_EQ(file(), firstSaveText());
}

TEST_F(SettingsFile, RootOfAnotherNameGetsAGroupChildThatLoadsReadBack) {
    write("<settings><FPS>1</FPS></settings>\n");
    PanelParameters panel;
    panel.fps = 33;
    ofXml xml;
    // The foreign root and its own FPS are kept; the panel's values go into a new "group" child
    // below it.
    panelSave(xml, panel, path);
    // A result of 0 means this text is the very start of the file.
    EXPECT_EQ(file().find("<settings>\n\t<FPS>1</FPS>\n\t<group>\n\t\t<FPS>33</FPS>\n"), 0u);
    PanelParameters back;
    ofXml reader;
    // A fresh reader takes 33 from the nested "group", not 1 from the root's own FPS.
    panelLoad(reader, back, path);
    EXPECT_EQ(back.fps.get(), 33);
}

// A save replaces the file in one step: readers of the old file keep seeing
// it whole, and nothing is left beside it.
TEST_F(SettingsFile, SaveReplacesTheFileInOneStep) {
    write(firstSaveText());
    // Opened before the save and read only afterwards; if the save rewrote the file in place, this
    // stream would see new or cut-off bytes instead.
    std::ifstream oldReader(path, std::ios::binary);
    PanelParameters panel;
    panel.fps = 30;
    panel.name = "Someone Else";
    ofXml xml;
    panelSave(xml, panel, path);
    std::string old((std::istreambuf_iterator<char>(oldReader)), std::istreambuf_iterator<char>());
    EXPECT_EQ(old, firstSaveText());
    EXPECT_NE(file().find("<Name>Someone Else</Name>"), std::string::npos);
    // No temporary or backup file is left beside the settings file.
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"settings.xml"});
}

TEST_F(SettingsFile, FailedSaveAnswersFalseAndLeavesTheOldFileWhole) {
    write(firstSaveText());
    ofXml xml;
    ASSERT_TRUE(xml.load(path));
    xml.addChild("Huge");
    // 64 KiB of text, far more than the 4096-byte limit below, so the write must fail partway
    // through.
    xml.setValue("Huge", std::string(64 * 1024, 'x'));

    // A disk that fills up part way through the write.
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Without ignoring SIGXFSZ, a write past RLIMIT_FSIZE would kill the test process; with the
    // signal ignored, the write fails with an error instead.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    LogCapture log;
    const bool saved = xml.save(path);
    // The limit and the handler are restored straight after the save, before any check, so later
    // file operations run without the limit.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(saved);
    EXPECT_EQ(file(), firstSaveText());
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"settings.xml"});
    // A failed save only answers false here; nothing is logged.
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SettingsFile, FolderInThePlaceOfTheFileFailsLoadAndSave) {
    // A directory stands where the file should be.
    fs::create_directories(path);
    PanelParameters panel;
    ofXml xml;
    LogCapture log;
    EXPECT_FALSE(xml.load(path));
    // loadProblem reports the system's text for the failed open.
    EXPECT_EQ(xml.loadProblem(), "Is a directory");
    // Gives the document content, so the save really tries to write.
    xml.serialize(panel.group);
    // The save fails without removing the directory or leaving anything beside it.
    EXPECT_FALSE(xml.save(path));
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"settings.xml"});
}

// Bytes that XML cannot carry are left out of the file, with a warning; the
// file still parses and every other value survives.
TEST_F(SettingsFile, ValueWithBytesXmlCannotHoldStillGivesAFileThatLoads) {
    // value is what the name is set to; written is the text expected back from the file after a
    // load.
    struct Case {
        std::string value;
        std::string written;
    };
    // The first literal is split after "\x01" so that "bad" is not read as more hex digits, and
    // the second gives an explicit length because a char pointer would stop at the NUL. Control
    // bytes other than tab and malformed or disallowed UTF-8 sequences are dropped; the last case
    // keeps valid multi-byte characters and the tab.
    const Case cases[] = {
        {std::string("ok\x01" "bad", 6), "okbad"},
        {std::string("nul\0here", 8), "nulhere"},
        {"esc\x1b[0m", "esc[0m"},
        {"lone \xff byte", "lone  byte"},
        {"cut \xc3", "cut "},
        {"overlong \xc0\xaf.", "overlong ."},
        {"surrogate \xed\xa0\x80.", "surrogate ."},
        {"nonchar \xef\xbf\xbe.", "nonchar ."},
        {"too high \xf4\x90\x80\x80.", "too high ."},
        {"kept \xc3\xa9 \xe2\x82\xac \xf0\x9d\x84\x9e\ttab", "kept \xc3\xa9 \xe2\x82\xac \xf0\x9d\x84\x9e\ttab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        PanelParameters panel;
        panel.fps = 30;
        panel.name = c.value;
        ofXml xml;
        LogCapture log;
        panelSave(xml, panel, path);
        // The warning appears exactly when bytes were dropped.
        EXPECT_EQ(log.contains("ofXml", "toString(): left out bytes that XML cannot hold from the text of \"Name\""),
                  c.value != c.written);
        PanelParameters back;
        // Cleared so that the check below shows the load restores the multi-line value stored
        // after the cleaned name.
        back.affiliation = "";
        ofXml reader;
        panelLoad(reader, back, path);
        EXPECT_EQ(back.name.get(), c.written);
        EXPECT_EQ(back.affiliation.get(), PanelParameters::kAffiliation);
        EXPECT_EQ(back.backgroundColor.get(), ofColor(55, 55, 55, 255));
        // The document itself still holds the value as it was given.
        ASSERT_TRUE(xml.setTo("group"));
        EXPECT_EQ(xml.getValue<std::string>("Name", ""), c.value);
        // Each case then starts from a missing file, like the first save of a run.
        fs::remove(path);
    }
}

// A hand-edited file may put a comment or processing instruction ahead of
// the root: the root must still be where loads and saves start.
TEST_F(SettingsFile, CommentAheadOfTheRootDoesNotStopLoadOrSave) {
    // A comment and a processing instruction stand ahead of the root, so the root is not the
    // document's first child.
    const std::string hand = "<!-- edited by hand -->\n<?editor x?>\n<group>\n\t<FPS>45</FPS>\n\t<Name>X</Name>\n</group>\n";
    write(hand);
    PanelParameters panel;
    ofXml xml;
    LogCapture log;
    panelLoad(xml, panel, path);
    EXPECT_EQ(panel.fps.get(), 45);
    EXPECT_EQ(panel.name.get(), "X");
    panel.fps = 30;
    panelSave(xml, panel, path);
    const std::string saved = file();
    // The leading comment stays at the very start of the file.
    EXPECT_EQ(saved.find("<!-- edited by hand -->"), 0u);
    EXPECT_LT(saved.find("<?editor x?>"), saved.find("<group>"));
    // The known elements are updated in place, then the empty "group" and the missing elements
    // follow, as in a partial file.
    EXPECT_NE(saved.find("\t<FPS>30</FPS>\n\t<Name>X</Name>\n<group/>\n\t<Position>"), std::string::npos);
    PanelParameters back;
    ofXml reader;
    panelLoad(reader, back, path);
    EXPECT_EQ(back.fps.get(), 30);
    // Saving again changes nothing.
    panelSave(reader, back, path);
    EXPECT_EQ(file(), saved);
}
