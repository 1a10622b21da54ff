// Settings element names and the value texts each parameter type writes and
// reads, case by case.

#include <gtest/gtest.h>

#include <string>

#include "ofParameter.h"
#include "ofStringConv.h"

namespace {
// Builds a throwaway int parameter only to read the element name it derives from `name`; the value
// 0 plays no part.
std::string escaped(const std::string& name) { return ofParameter<int>(name, 0).getEscapedName(); }
}  // namespace

TEST(ElementName, ThirteenCharactersBecomeUnderscores) {
    struct Case {
        std::string name;
        std::string element;
    };
    // Space, period, slash, backslash, comma and each of ( ) [ ] { } < > become one underscore
    // apiece, so a run of them stays a run ("a  b" gives "a__b"). Hyphens, colons, ampersands,
    // hashes and non-ASCII letters pass through unchanged.
    const Case cases[] = {
        {"In Interval", "In_Interval"},
        {"logo Color 1", "logo_Color_1"},
        {"FPS", "FPS"},
        {"a.b/c\\d", "a_b_c_d"},
        {"(x, y)", "_x__y_"},
        {"[1]{2}<3>", "_1__2__3_"},
        {"a  b", "a__b"},
        {"A-B:C&D#1", "A-B:C&D#1"},
        {"Zürich Ωmega", "Zürich_Ωmega"},
        {"In_Interval", "In_Interval"},
        {"In.Interval", "In_Interval"},
        {" <>{}[],()/\\.", "_____________"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(escaped(c.name), c.element) << c.name;
    // escape works on a copy, so the text passed in still reads "a b" afterwards.
    ofParameter<int> p("x", 0);
    const std::string text = "a b";
    EXPECT_EQ(p.escape(text), "a_b");
    EXPECT_EQ(text, "a b");
}

TEST(ElementName, UnnamedGroupIsGroup) {
    // With no name set the element name is "group". A name of one space is escaped like any other
    // name, to "_".
    ofParameterGroup group;
    EXPECT_EQ(group.getEscapedName(), "group");
    group.setName(" ");
    EXPECT_EQ(group.getEscapedName(), "_");
    group.setName("my panel.v2");
    EXPECT_EQ(group.getEscapedName(), "my_panel_v2");
}

TEST(ValueText, WrittenForms) {
    EXPECT_EQ(ofToString(1000), "1000");
    EXPECT_EQ(ofToString(-5), "-5");
    EXPECT_EQ(ofToString(true), "1");
    EXPECT_EQ(ofToString(false), "0");
    EXPECT_EQ(ofToString(std::string("two\nlines")), "two\nlines");
    // Vectors and colours are written as their components joined by ", ". Floats keep six
    // significant digits, so 1234.5677 prints as 1234.57.
    EXPECT_EQ(ofToString(ofVec2f(0, 0)), "0, 0");
    EXPECT_EQ(ofToString(ofVec2f(960, 540)), "960, 540");
    EXPECT_EQ(ofToString(ofVec2f(1234.5677f, -7.25f)), "1234.57, -7.25");
    EXPECT_EQ(ofToString(ofColor(55, 55, 55, 255)), "55, 55, 55, 255");
    EXPECT_EQ(ofToString(ofColor(0, 7, 200, 1)), "0, 7, 200, 1");
}

TEST(ValueText, FloatFormatSixSignificantDigits) {
    struct Case {
        float value;
        const char* text;
    };
    // Each value is written in the shortest form with six significant digits. For example,
    // 1919.9999 rounds up to "1920", 1234567 switches to the exponent form "1.23457e+06", and -0
    // keeps its sign.
    const Case cases[] = {{0.0f, "0"},          {0.5f, "0.5"},         {123.456f, "123.456"}, {33.333333f, "33.3333"},
                          {1919.9999f, "1920"}, {0.00001f, "1e-05"},   {1000000.0f, "1e+06"}, {1234567.0f, "1.23457e+06"},
                          {-0.0f, "-0"},        {0.0001f, "0.0001"},   {999999.0f, "999999"}, {-7.25f, "-7.25"}};
    for (const auto& c : cases) {
        EXPECT_EQ(ofToString(ofVec2f(c.value, 1)), std::string(c.text) + ", 1") << c.text;
    }
}

TEST(ValueText, IntReading) {
    struct Case {
        const char* text;
        int value;
    };
    // Reading takes the leading decimal digits and stops at the first other character: "1.9" gives
    // 1, "0x1F" gives 0, and "010" is decimal 10. Out-of-range text clamps to the int limits, and
    // text with no number gives 0.
    const Case cases[] = {{"1000", 1000}, {"  42abc", 42},  {"+7", 7},   {"1.9", 1},
                          {"abc", 0},     {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1},
                          {"010", 10},    {"0x1F", 0},      {"-5", -5}};
    for (const auto& c : cases) EXPECT_EQ(ofFromString<int>(c.text), c.value) << c.text;
}

TEST(ValueText, BoolReading) {
    struct Case {
        const char* text;
        bool value;
    };
    // Any nonzero integer reads as true. Words are not numbers, so "true" reads as false.
    const Case cases[] = {{"1", true}, {"0", false}, {"2", true}, {"-1", true}, {" 1", true}, {"true", false},
                          {"false", false}};
    for (const auto& c : cases) EXPECT_EQ(ofFromString<bool>(c.text), c.value) << c.text;
}

TEST(ValueText, VectorReadingSkipsTwoCharacters) {
    struct Case {
        const char* text;
        ofVec2f value;
    };
    // After x, exactly two characters are skipped before y is read. "12.5,30" skips ",3" and reads
    // y as 0. "12.5;  30" skips ";" and one space, and the space left before 30 is allowed.
    const Case cases[] = {{"960, 540", {960, 540}}, {"12.5,30", {12.5f, 0}}, {"12.5;  30", {12.5f, 30}},
                          {"12.5", {12.5f, 0}},     {"", {0, 0}},            {"abc, 5", {0, 0}},
                          {"1e+06, 2", {1000000, 2}}, {"1234.57, -7.25", {1234.57f, -7.25f}}};
    for (const auto& c : cases) EXPECT_EQ(ofFromString<ofVec2f>(c.text), c.value) << c.text;
}

TEST(ValueText, ColourReadingSharesOneHolder) {
    struct Case {
        const char* text;
        ofColor value;
    };
    // Components wrap modulo 256, so 300 becomes 44 and -1 becomes 255. Once a read fails, later
    // components keep the shared holder's last value: "10, 20, 30" repeats 30 as alpha, and a
    // non-number leaves 0. An overflowing first value clamps to 2147483647, whose low byte 255
    // fills all four.
    const Case cases[] = {
        {"255, 255, 255, 255", {255, 255, 255, 255}}, {"1,2,3,4", {1, 2, 3, 4}},
        {"1 2 3 4", {1, 2, 3, 4}},                   {"300, -1, 256, 128", {44, 255, 0, 128}},
        {"10, 20, 30", {10, 20, 30, 30}},             {"10, 20", {10, 20, 20, 20}},
        {"10, x, 30, 40", {10, 0, 0, 0}},             {"10 , 20, 30, 40", {10, 0, 0, 0}},
        {"abc", {0, 0, 0, 0}},                        {"99999999999, 1, 2, 3", {255, 255, 255, 255}},
    };
    for (const auto& c : cases) {
        const ofColor got = ofFromString<ofColor>(c.text);
        EXPECT_EQ(got, c.value) << c.text << " read as " << ofToString(got);
    }
}

TEST(ValueText, ParametersRoundTripThroughTheirTexts) {
    ofParameter<int> i("i", -123);
    ofParameter<bool> b("b", true);
    ofParameter<std::string> s("s", "Line one\nLine <two> & \"three\"");
    ofParameter<ofColor> c("c", ofColor(1, 2, 3, 4));
    ofParameter<ofVec2f> v("v", ofVec2f(1234.5677f, 0.1f));
    // The vector is left out of this loop because its text loses precision; below, one round trip
    // is checked against the rounded value.
    for (ofAbstractParameter* p : std::initializer_list<ofAbstractParameter*>{&i, &b, &s, &c}) {
        const std::string before = p->toString();
        p->fromString(before);
        EXPECT_EQ(p->toString(), before);
    }
    // The string's newline, angle brackets, ampersand and quotes all survive the round trip
    // unchanged.
    EXPECT_EQ(s.get(), "Line one\nLine <two> & \"three\"");
    v.fromString(v.toString());
    EXPECT_EQ(v.get(), ofVec2f(1234.57f, 0.1f));
}
