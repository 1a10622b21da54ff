// The cursor of the settings document: moving it, writing values where it
// stands, reading values below it.
#include <gtest/gtest.h>

#include <climits>

#include <Poco/DOM/Element.h>

#include "LogCapture.h"
#include "ofXml.h"

namespace {

// Where the cursor stands: "/group/sub/inner", "#document" or "none".
std::string where(const ofXml& xml) {
    // Reads the cursor directly, to report where it stands without moving it.
    const Poco::XML::Node* node = xml.currentElement;
    if (!node) return "none";
    if (node->nodeType() == Poco::XML::Node::DOCUMENT_NODE) return "#document";
    std::string path;
    // Climbs to the document node, prefixing each name: for "inner" the result grows from "/inner"
    // to "/sub/inner" and then to "/group/sub/inner".
    for (; node && node->nodeType() != Poco::XML::Node::DOCUMENT_NODE; node = node->parentNode()) {
        path = "/" + node->nodeName() + path;
    }
    return path;
}

// Joins only the ofXml warnings, separated by "|"; the result is empty when there were none.
std::string warnings(const LogCapture& log) {
    std::string out;
    for (auto& line : log.lines()) {
        if (line.level == OF_LOG_WARNING && line.module == "ofXml") out += (out.empty() ? "" : "|") + line.message;
    }
    return out;
}

// The root "group" holds FPS, an empty child also named "group", and "sub" with "inner/leaf" and
// "sib", so the moves can test name clashes, depth and siblings.
const char* const kTree =
    "<group><FPS>30</FPS><group/><sub><inner><leaf>v</leaf></inner><sib/></sub></group>";

}  // namespace

TEST(XmlNavigation, NewDocumentAnswersFalseAndSaysWhy) {
    LogCapture log;
    ofXml xml;
    EXPECT_FALSE(xml.setTo("group"));
    EXPECT_FALSE(xml.setValue("FPS", "30"));
    EXPECT_FALSE(xml.setToParent());
    // Only two warnings: setToParent fails silently on an empty document.
    EXPECT_EQ(warnings(log), "setTo(): empty document|setValue(): no element set yet");
    // On an empty document getValue gives the zero value, not the default passed in.
    EXPECT_EQ(xml.getValue<int>("FPS", 7), 0);
    EXPECT_EQ(xml.getValue<std::string>("", "d"), "");
    EXPECT_EQ(where(xml), "none");
}

TEST(XmlNavigation, AddChildBuildsRootThenAppendsBelowIt) {
    ofXml xml;
    // On an empty document addChild creates the root and moves the cursor onto it; later calls
    // append below the cursor without moving it.
    EXPECT_TRUE(xml.addChild("group"));
    EXPECT_EQ(where(xml), "/group");
    EXPECT_TRUE(xml.addChild("FPS"));
    EXPECT_EQ(where(xml), "/group");
    EXPECT_TRUE(xml.setValue("FPS", "30"));
    EXPECT_EQ(xml.toString(), "<group>\n\t<FPS>30</FPS>\n</group>\n");
    // A new document's name pool has room for a few hundred names; past
    // them the answer is false, with the reason, and nothing is thrown.
    LogCapture log;
    // The 10000 bound keeps the loop finite; a single warning shows that the first failure ends
    // the loop.
    int added = 0;
    while (added < 10000 && xml.addChild("n" + std::to_string(added))) ++added;
    EXPECT_LT(added, 10000);
    EXPECT_EQ(warnings(log), "addChild(): Pool overflow: XML name pool");
}

TEST(XmlNavigation, AddChildWithSlashesNestsOneElementPerName) {
    ofXml xml;
    xml.addChild("group");
    // Empty segments from doubled or trailing slashes are skipped, and each name is nested inside
    // the one before.
    EXPECT_TRUE(xml.addChild("a//b/"));
    EXPECT_EQ(xml.toString(), "<group>\n\t<a>\n\t\t<b/>\n\t</a>\n</group>\n");
}

struct MoveCase {
    const char* start;  // setTo steps from the root, separated by ";"
    const char* path;   // nullptr: setToParent
    // answer is what the move returns, after is where the cursor stands afterwards, and warning is
    // the joined warnings the move logs.
    bool answer;
    const char* after;
    const char* warning;
};

TEST(XmlNavigation, MovesFollowTheRootRuleParentStepsAbsoluteAndRelativeLookups) {
    // Relative lookups match only direct children. A failed move leaves the cursor where it was.
    // "//" searches the whole tree from any position, "../" steps up once per segment up to the
    // document node, and the empty path stays put.
    const MoveCase cases[] = {
        {"", "group", true, "/group", ""},  // the root's own name wins over its child "group"
        {"", "FPS", true, "/group/FPS", ""},
        {"FPS", "FPS", false, "/group/FPS", "setCurrentElement(): passed invalid path \"FPS\""},
        {"", "sub/inner", true, "/group/sub/inner", ""},
        {"sub/inner", "../", true, "/group/sub", ""},
        {"sub/inner", "../../", true, "/group", ""},
        {"sub/inner", "../../../", true, "#document", ""},
        {"sub/inner", "../../../../", false, "/group/sub/inner", "setCurrentElement(): parent is nullptr."},
        {"sub/inner", "../sib", true, "/group/sub/sib", ""},
        {"sub/inner", "../missing", false, "/group/sub/inner",
         "setCurrentElement(): passed invalid path \"missing\""},
        {"FPS", "//leaf", true, "/group/sub/inner/leaf", ""},
        {"FPS", "//nothing", false, "/group/FPS", "setCurrentElement(): passed invalid path \"//nothing\""},
        {"sub", "", true, "/group/sub", ""},
        {"", nullptr, true, "#document", ""},
        {"..", "group", true, "/group", ""},  // back from the document node
        {"..", nullptr, false, "#document", "setToParent(): current element has no parent"},
        {"sub", "leaf", false, "/group/sub", "setCurrentElement(): passed invalid path \"leaf\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("from ") + c.start + " to " + (c.path ? c.path : "parent"));
        ofXml xml;
        // Each case starts from a fresh document, so the cursor left by one case does not carry
        // into the next.
        ASSERT_TRUE(xml.loadFromBuffer(kTree));
        std::string start = c.start;
        // ".." starts from the document node, one step up from the root.
        if (start == "..") {
            xml.setToParent();
        } else if (!start.empty()) {
            ASSERT_TRUE(xml.setTo(start));
        }
        // Created after the setup, so only the warnings of the move under test are captured.
        LogCapture log;
        bool answer = c.path ? xml.setTo(c.path) : xml.setToParent();
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(where(xml), c.after);
        EXPECT_EQ(warnings(log), c.warning);
    }
}

// A written value is the element's whole text afterwards, wherever its old
// text stood; markup that carries no text stays where it is.
TEST(XmlNavigation, SetValueMakesTheValueTheElementsWholeText) {
    ofXml xml;
    // Text that stands before, after, between or beside child elements, comments and processing
    // instructions, plus one element whose value will not change.
    ASSERT_TRUE(xml.loadFromBuffer(
        "<r><a>old<b/></a><e/><c><b/>t</c><d><!--x-->t</d><m>a<!--x-->b<i>c</i><?p?></m><same><!--x-->v</same></r>"));
    LogCapture log;
    EXPECT_TRUE(xml.setValue("a", "new"));
    EXPECT_TRUE(xml.setValue("e", "added"));
    EXPECT_TRUE(xml.setValue("c", "no"));
    EXPECT_TRUE(xml.setValue("d", "no"));
    EXPECT_TRUE(xml.setValue("m", "one"));
    EXPECT_TRUE(xml.setValue("same", "v"));  // unchanged: left exactly as it was
    EXPECT_EQ(warnings(log), "");
    EXPECT_FALSE(xml.setValue("zz", "no"));
    // A missing path is not created: the answer is false, with the reason.
    EXPECT_EQ(warnings(log), "setValue(): path \"zz\" doesn't exist");
    // The new text replaces the first text node, or follows the last child when there was none
    // before it. Other text nodes and elements holding text are removed, as "b" and "<i>c</i>" are
    // in "m"; comments, processing instructions and empty elements stay. Mixed content is indented
    // on output.
    EXPECT_EQ(xml.toString(),
              "<r>\n\t<a>new<b/>\n\t</a>\n\t<e>added</e>\n\t<c>\n\t\t<b/>no</c>\n\t<d>\n\t\t<!--x-->no</d>\n"
              "\t<m>one<!--x-->\n\t\t<?p?>\n\t</m>\n\t<same>\n\t\t<!--x-->v</same>\n</r>\n");
    for (const char* name : {"a", "c", "d", "m", "same"}) {
        EXPECT_EQ(xml.getValue<std::string>(name, ""), std::string(name) == "a" ? "new"
                                                           : std::string(name) == "m" ? "one"
                                                           : std::string(name) == "same" ? "v" : "no")
            << name;
    }
}

TEST(XmlNavigation, GetValueReadsInnerTextOfTheFirstChildNamedSo) {
    ofXml xml;
    ASSERT_TRUE(xml.loadFromBuffer(
        "<r>top<e>a<f>b<![CDATA[c]]></f><!--no--><?pi no?>d</e><e>second</e>"
        "<n>60abc</n><big>99999999999999999999</big><fl>1.5</fl><two>2</two><w>true</w><k><x/>t</k></r>"));
    // The text of the first "e" only: "a", "b", the CDATA "c" and "d" joined, without the comment
    // and the processing instruction.
    EXPECT_EQ(xml.getValue<std::string>("e", ""), "abcd");
    EXPECT_EQ(xml.getValue<int>("n", 0), 60);
    // A number too large for the type reads as its maximum.
    EXPECT_EQ(xml.getValue<long long>("big", 0), LLONG_MAX);
    EXPECT_FLOAT_EQ(xml.getValue<float>("fl", 0), 1.5f);
    // The text "2" reads as true, while "true" reads as false.
    EXPECT_TRUE(xml.getValue<bool>("two", false));
    EXPECT_FALSE(xml.getValue<bool>("w", true));
    // A missing child gives the zero value, not the default, and says nothing.
    LogCapture log;
    EXPECT_EQ(xml.getValue<int>("nope", 5), 0);
    EXPECT_EQ(xml.getValue<std::string>("nope", "d"), "");
    EXPECT_EQ(warnings(log), "");
    // The empty path reads the current element itself.
    EXPECT_EQ(xml.getValue<std::string>("", "d"),
              std::string("top") + "abcd" + "second" + "60abc" + "99999999999999999999" + "1.5" + "2" + "true" + "t");
    ASSERT_TRUE(xml.setTo("k"));
    // On "k", whose only text sits beside an empty child, the empty path gives the default 9 and
    // logs the warning below.
    EXPECT_EQ(xml.getValue<int>("", 9), 9);
    EXPECT_EQ(warnings(log), "getValue(): path \"\" not found when getting value");
}

TEST(XmlNavigation, TokenizeSplitsAtAnyDelimiterAndDropsEmptyTokens) {
    using V = std::vector<std::string>;
    struct Case {
        const char* text;
        const char* delimiters;
        V tokens;
    };
    // Empty input gives one empty token, while "/" alone gives none; with no delimiters the whole
    // text is one token.
    const Case cases[] = {
        {"/a//b/", "/", V{"a", "b"}},
        {"/", "/", V{}},
        {"", "/", V{""}},
        {"a/b", "", V{"a/b"}},
        {"a, b;;c", ",; ", V{"a", "b", "c"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ofXml::tokenize(c.text, c.delimiters), c.tokens) << c.text;
    }
}
