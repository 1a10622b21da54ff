// The settings document's text: parsing, the parse-error lines, and the exact
// bytes written back.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "LogCapture.h"
#include "TempBundle.h"
#include "ofXml.h"

namespace {

std::string errors(const LogCapture& log) {
    std::string out;
    for (auto& line : log.lines()) {
        if (line.level == OF_LOG_ERROR && line.module == "ofXml") out += (out.empty() ? "" : "|") + line.message;
    }
    return out;
}

}  // namespace

// A text that does not parse or breaks a limit is logged by the load as the
// parse error, and loadProblem says the same for the caller to tell the
// operator; what is no file at all is not logged by the load, and
// loadProblem says what it is.
TEST(XmlText, LoadSaysWhyAFileCannotBeReadAndEmptiesTheDocument) {
    TempBundle bundle(false);
    const std::string path = bundle.dataFile("settings.xml");
    struct Case {
        const char* name;
        std::function<void()> prepare;
        const char* problem;
        bool parseError;  // a text that was not taken, logged as the parser's line
    };
    auto text = [&](const char* bytes) { return [=] { TempBundle::writeFile(path, bytes); }; };
    const Case cases[] = {
        {"empty file", text(""), "No element found in line 1 column 0", true},
        {"plain words", text("just some plain words"), "Syntax error in line 1 column 0", true},
        {"tag mismatch", text("<group>\n<FPS>30</group>"), "Tag mismatch in line 2 column 9", true},
        {"junk after the root", text("<group/>\n<extra/>"), "Junk after document element in line 2 column 0", true},
        {"over the size limit",
         [&] {
             TempBundle::writeFile(path, "");
             std::filesystem::resize_file(path, (1 << 20) + 1);
         },
         "Larger than 1048576 bytes", true},
        {"folder", [&] { std::filesystem::create_directories(path); }, "Is a directory", false},
        {"named pipe", [&] { ::mkfifo(path.c_str(), 0644); }, "Not a regular file", false},
        {"link loop",
         [&] {
             std::filesystem::create_symlink("loop.xml", path);
             std::filesystem::create_symlink("settings.xml", bundle.dataFile("loop.xml"));
         },
         "Too many levels of symbolic links", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(path);
        std::filesystem::remove(bundle.dataFile("loop.xml"));
        c.prepare();
        ofXml xml;
        ASSERT_TRUE(xml.loadFromBuffer("<old><FPS>1</FPS></old>"));
        LogCapture log;
        EXPECT_FALSE(xml.load(path));
        EXPECT_EQ(xml.loadProblem(), c.problem);
        EXPECT_EQ(errors(log), c.parseError ? std::string("parse error: ") + c.problem : std::string());
        EXPECT_EQ(xml.currentElement, nullptr);
        EXPECT_EQ(xml.xmlDocument->firstChild(), nullptr);
        EXPECT_EQ(xml.toString(), "");
    }
    // The text alone logs the parser's reason too.
    ofXml xml;
    LogCapture log;
    EXPECT_FALSE(xml.loadFromBuffer(""));
    EXPECT_EQ(errors(log), "parse error: No element found in line 1 column 0");
}

TEST(XmlText, MissingFileNamesOnlyTheFileAndKeepsTheDocument) {
    TempBundle bundle(false);
    ofXml xml;
    ASSERT_TRUE(xml.loadFromBuffer("<group><FPS>1</FPS></group>"));
    LogCapture log;
    EXPECT_FALSE(xml.load(bundle.dataFile("settings.xml")));
    EXPECT_EQ(errors(log), "couldn't load, \"settings.xml\" not found");
    EXPECT_EQ(xml.getValue<int>("FPS", 0), 1);
}

TEST(XmlText, FileIsReadUpToTheFirstNulByte) {
    TempBundle bundle(false);
    const char bytes[] = "<group><FPS>5</FPS></group>\n\0junk<";
    TempBundle::writeFile(bundle.dataFile("settings.xml"), std::string(bytes, sizeof bytes - 1));
    ofXml xml;
    EXPECT_TRUE(xml.load(bundle.dataFile("settings.xml")));
    EXPECT_EQ(xml.getValue<int>("FPS", 0), 5);
}

TEST(XmlText, OtherParserFailuresNameTheDomErrorCode) {
    const std::pair<short, const char*> cases[] = {
        {0, "DOM ERROR"},          {1, "INDEX_SIZE_ERR"},       {3, "HIERARCHY_REQUEST_ERR"},
        {12, "SYNTAX_ERR"},        {15, "INVALID_ACCESS_ERR"},  {16, "DOM ERROR"},
        {-1, "DOM ERROR"},
    };
    for (auto& c : cases) EXPECT_EQ(ofXml::DOMErrorMessage(c.first), c.second) << c.first;
}

TEST(XmlText, WriterLaysOutLoadedAndBuiltDocuments) {
    struct Case {
        const char* name;
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"one line gets TAB indentation", "<group><FPS>30</FPS></group>", "<group>\n\t<FPS>30</FPS>\n</group>\n"},
        {"written file comes back byte for byte", "<group>\n\t<FPS>30</FPS>\n\t<Name/>\n</group>\n",
         "<group>\n\t<FPS>30</FPS>\n\t<Name/>\n</group>\n"},
        {"hand layout kept, CR LF becomes LF", "<group>\r\n  <FPS>30</FPS>\r\n  <Name>a\rb</Name>\r\n</group>\r\n",
         "<group>\n  <FPS>30</FPS>\n  <Name>a\nb</Name>\n</group>\n"},
        {"comments and unknown elements stay in place",
         "<group>\n\t<!-- kept -->\n\t<Custom a=\"1\">x<y/></Custom>\n\t<?note here?>\n</group>\n",
         "<group>\n\t<!-- kept -->\n\t<Custom a=\"1\">x<y/>\n\t</Custom>\n\t<?note here?>\n</group>\n"},
        {"declaration dropped", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<group><FPS>1</FPS></group>",
         "<group>\n\t<FPS>1</FPS>\n</group>\n"},
        {"escaping of the five specials", "<group><Name>a &amp; b &lt;c&gt; &quot;q&quot; 'x' &apos;y&apos;</Name></group>",
         "<group>\n\t<Name>a &amp; b &lt;c&gt; &quot;q&quot; 'x' 'y'</Name>\n</group>\n"},
        {"nesting", "<group><a><b><c>v</c></b></a></group>",
         "<group>\n\t<a>\n\t\t<b>\n\t\t\t<c>v</c>\n\t\t</b>\n\t</a>\n</group>\n"},
        {"document type kept ahead of the root", "<!DOCTYPE group>\n<group><FPS>1</FPS></group>",
         "<!DOCTYPE group>\n<group>\n\t<FPS>1</FPS>\n</group>\n"},
        {"character reference to a CR kept", "<group><Name>a&#13;b&#xD;</Name></group>",
         "<group>\n\t<Name>a&#13;b&#13;</Name>\n</group>\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ofXml xml;
        ASSERT_TRUE(xml.loadFromBuffer(c.in));
        EXPECT_EQ(xml.xmlDocument->documentElement(), xml.currentElement);
        EXPECT_EQ(xml.toString(), c.out);
    }
}

TEST(XmlText, EscapedValueReadsBackAsTheSameText) {
    const std::string value = "R&D <lab> \"quoted\" it's";
    ofXml xml;
    xml.addChild("group");
    xml.addChild("Name");
    xml.setValue("Name", value);
    const std::string text = xml.toString();
    EXPECT_EQ(text, "<group>\n\t<Name>R&amp;D &lt;lab&gt; &quot;quoted&quot; it's</Name>\n</group>\n");
    ofXml back;
    ASSERT_TRUE(back.loadFromBuffer(text));
    EXPECT_EQ(back.getValue<std::string>("Name", ""), value);
}

// A CR is written as a character reference: written raw, the next load
// would read it as a line feed and the value would change from run to run.
TEST(XmlText, LineBreaksInAValueReadBackAsTheyWere) {
    ofXml xml;
    xml.addChild("group");
    xml.addChild("Affiliation");
    xml.setValue("Affiliation", "a\r\nb\rc\nd\r");
    std::string text = xml.toString();
    EXPECT_EQ(text, "<group>\n\t<Affiliation>a&#13;\nb&#13;c\nd&#13;</Affiliation>\n</group>\n");
    for (int run = 0; run < 3; ++run) {
        ofXml back;
        ASSERT_TRUE(back.loadFromBuffer(text));
        EXPECT_EQ(back.getValue<std::string>("Affiliation", ""), "a\r\nb\rc\nd\r");
        EXPECT_EQ(back.toString(), text);
        text = back.toString();
    }
}

// However deep a document is built, writing it neither exhausts the stack
// nor grows with the square of its depth: it stops once the text passes the
// size that a save refuses, and the file on disk stays as it was.
TEST(XmlText, DeepDocumentIsRefusedWithoutBeingWrittenOut) {
    TempBundle bundle(false);
    const std::string path = bundle.dataFile("settings.xml");
    TempBundle::writeFile(path, "<group/>\n");
    ofXml xml;
    xml.addChild("group");
    std::string chain = "a";
    for (int level = 1; level < 5000; ++level) chain += "/a";
    xml.addChild(chain);
    LogCapture log;
    EXPECT_EQ(xml.toString(), "");
    EXPECT_FALSE(xml.save(path));
    EXPECT_EQ(xml.saveProblem(), "the settings would be larger than 1048576 bytes");
    EXPECT_EQ(TempBundle::readFile(path), "<group/>\n");
}
