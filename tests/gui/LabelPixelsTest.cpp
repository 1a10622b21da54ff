#include <gtest/gtest.h>

#include <string>

#include "GlContext.h"
#include "ofFbo.h"
#include "ofGraphics.h"
#include "ofxGui.h"

// Label rows drawn for real and read back: the value text shows inside its
// row whatever blanks or line feeds it starts with.

namespace {

struct Ink {
    int valuePixels = 0;   // the value's light grey inside the row
    int rightmost = -1;    // rightmost column with value ink
    int outsidePixels = 0; // anything drawn right of the row
};

Ink drawLabel(const std::string& text) {
    const int rowWidth = 384, rowHeight = 24, targetWidth = 800;
    ofxLabel label;
    label.setup("Affiliation", text, rowWidth, rowHeight);
    label.setPosition(0, 0);
    ofFbo target;
    target.allocate(targetWidth, rowHeight);
    target.begin();
    ofClear(0, 0, 0, 0);
    label.draw();
    target.end();
    ofPixels pixels;
    target.readToPixels(pixels);

    Ink ink;
    for (int y = 0; y < rowHeight; ++y) {
        for (int x = 0; x < targetWidth; ++x) {
            const unsigned char* p = pixels.getData() + (static_cast<std::size_t>(y) * targetWidth + x) * 4;
            if (x >= rowWidth) {
                if (p[3] != 0) ++ink.outsidePixels;
            } else if (p[0] > 200 && x > rowWidth / 2) {
                ++ink.valuePixels;
                ink.rightmost = std::max(ink.rightmost, x);
            }
        }
    }
    return ink;
}

class LabelPixels : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ensureGlContext()) GTEST_SKIP() << "no GL context";
        ofxGuiSetFont(QUORLEX_TEST_FONT, 13, true, false, 0);
        ofxGuiSetTextPadding(20);
    }
};

TEST_F(LabelPixels, ValueShowsInsideItsRowWhateverItStartsWith) {
    std::string longText;
    while (longText.size() < 100000) longText += "Department of Vostrel\n";
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"plain", "Orvek"},
        {"leading blanks", "          Orvek"},
        {"19 line feeds", std::string(19, '\n') + "line20"},
        {"tabs, returns and blanks", "\t \r\n  \tOrvek"},
        {"100,000 characters", "  \n" + longText},
    };
    const Ink plain = drawLabel("Orvek");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Ink ink = drawLabel(c.text);
        EXPECT_EQ(ink.outsidePixels, 0);
        EXPECT_GT(ink.valuePixels, 20) << "the value is not visible";
        // Right-aligned at the padding, as an ordinary value is.
        EXPECT_NEAR(ink.rightmost, plain.rightmost, 2);
        EXPECT_LE(ink.rightmost, 384 - 20);
    }
    // The same text with or without blanks in front draws the same.
    EXPECT_EQ(drawLabel("          Orvek").valuePixels, plain.valuePixels);
}

}  // namespace

// Fitting as a pure function: the cut is found by search, whatever the
// length, and lands where a one-character-at-a-time cut would.
TEST(LabelFitText, BinaryCutMatchesTheLongestPrefixThatFits) {
    auto width = [](const std::string& s) { return static_cast<float>(s.size()); };
    for (std::size_t length : {1u, 5u, 63u, 64u, 65u, 200u, 100000u}) {
        const std::string text(length, 'x');
        for (float room : {0.f, 1.f, 2.f, 3.f, 10.f, 64.f, 65.f, 66.f, 1000.f}) {
            std::string expected;
            if (length <= room) expected = text;
            else if (room >= 2) expected = std::string(static_cast<std::size_t>(room) - 2, 'x') + "..";
            EXPECT_EQ(ofxLabelFitText(text, room, width), expected) << length << " in " << room;
        }
    }
    // Measured text stays near the row's size, not the text's.
    std::size_t longest = 0;
    auto counting = [&](const std::string& s) {
        longest = std::max(longest, s.size());
        return static_cast<float>(s.size());
    };
    ofxLabelFitText(std::string(100000, 'x'), 30, counting);
    EXPECT_LE(longest, 128u);
    EXPECT_EQ(ofxLabelFitText("   \n\n  ", 10, width), "");
    EXPECT_EQ(ofxLabelFitText("\n\n ab\ncd", 10, width), "ab cd");
}
