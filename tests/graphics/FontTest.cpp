#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "LogCapture.h"
#include "ofTrueTypeFont.h"

namespace {

ofTrueTypeFont& outlineFont() {
    static ofTrueTypeFont font = [] {
        ofTrueTypeFont f;
        f.load(QUORLEX_TEST_FONT, 64, true, true, true, 0.3f, 0);
        return f;
    }();
    return font;
}

struct Box {
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = -minX, maxY = -minX;
};

Box boxOf(const ofPath& path) {
    Box b;
    for (const auto& line : path.getOutline())
        for (const auto& p : line.getVertices()) {
            b.minX = std::min(b.minX, p.x);
            b.maxX = std::max(b.maxX, p.x);
            b.minY = std::min(b.minY, p.y);
            b.maxY = std::max(b.maxY, p.y);
        }
    return b;
}

float glyphX(const std::string& text, std::size_t index) {
    return boxOf(outlineFont().getStringAsPoints(text).at(index)).minX;
}

}  // namespace

TEST(Font, LoadsWithDefaultDpiAndFailsCleanly) {
    ASSERT_TRUE(outlineFont().isLoaded());
    ofTrueTypeFont at96;
    ASSERT_TRUE(at96.load(QUORLEX_TEST_FONT, 64, true, true, false, 0.3f, 96));
    EXPECT_FLOAT_EQ(at96.getLineHeight(), outlineFont().getLineHeight());
    EXPECT_GT(outlineFont().getLineHeight(), 64.0f);

    LogCapture log;
    ofTrueTypeFont font = at96;
    EXPECT_FALSE(font.load("/nonexistent/font.ttf", 12));
    EXPECT_FALSE(font.isLoaded());  // what it held before is gone
    EXPECT_TRUE(at96.isLoaded());   // copies keep their own font
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines()[0].level, OF_LOG_ERROR);
}

TEST(Font, UnloadedFontLogsAndGivesNothing) {
    LogCapture log;
    ofTrueTypeFont font;
    font.drawString("Name", 10, 10);  // needs no GL: nothing is drawn
    EXPECT_TRUE(log.contains("ofTrueTypeFont", "drawString(): font not allocated"));
    EXPECT_TRUE(font.getStringAsPoints("Name").empty());
    EXPECT_EQ(log.lines().size(), 2u);

    // Drawn every frame, it reports once per failed load, not once per draw.
    for (int frame = 0; frame < 30; ++frame) {
        font.drawString("Name", 10, 10);
        font.getStringAsPoints("Name");
    }
    EXPECT_EQ(log.lines().size(), 2u);
    log.clear();
    EXPECT_FALSE(font.load("/nonexistent/font.ttf", 20));
    const std::size_t loadLines = log.lines().size();
    for (int frame = 0; frame < 30; ++frame) font.drawString("Name", 10, 10);
    EXPECT_EQ(log.lines().size(), loadLines + 1);
}

TEST(Font, LetterWithAHoleGivesTwoClosedOutlines) {
    const auto paths = outlineFont().getStringAsPoints("Ol");
    ASSERT_EQ(paths.size(), 2u);
    ASSERT_EQ(paths[0].getOutline().size(), 2u);
    EXPECT_EQ(paths[1].getOutline().size(), 1u);
    for (const auto& line : paths[0].getOutline()) EXPECT_TRUE(line.isClosed());
    EXPECT_TRUE(paths[0].isFilled());
    EXPECT_EQ(paths[0].getWindingMode(), OF_POLY_WINDING_ODD);
    // y down with the baseline at 0: the O stands above it.
    const Box o = boxOf(paths[0]);
    EXPECT_LT(o.minY, -40.0f);
    EXPECT_NEAR(o.maxY, 0.0f, 2.0f);
    EXPECT_FALSE(outlineFont().getStringAsPoints("O", true, false)[0].isFilled());
}

TEST(Font, KerningPullsPairsTogether) {
    // V after A sits further left than the plain advance of A puts it.
    const float kernedShift = glyphX("AV", 1) - glyphX("V", 0);
    const float plainShift = glyphX("AI", 1) - glyphX("I", 0);
    EXPECT_LT(kernedShift, plainShift - 1.0f);
}

TEST(Font, SpacesAdvanceAndUnknownCodesAreSkipped) {
    const auto spaced = outlineFont().getStringAsPoints("A A");
    ASSERT_EQ(spaced.size(), 2u);
    EXPECT_NEAR(glyphX("A A", 1) - glyphX("AA", 1), outlineFont().getSpaceSize(), 2.0f);
    // A control code and a code point outside 32-255 make no path and no advance.
    const auto skipped = outlineFont().getStringAsPoints("A\x01\xE2\x82\xAC" "A");
    ASSERT_EQ(skipped.size(), 2u);
    EXPECT_FLOAT_EQ(boxOf(skipped[1]).minX, glyphX("AA", 1));
    EXPECT_TRUE(outlineFont().getStringAsPoints("   ").empty());
    // Latin-1 letters are in the full set.
    EXPECT_EQ(outlineFont().getStringAsPoints("\xC3\xA9").size(), 1u);
}

TEST(Font, LineFeedMovesOutlinesUpButDrawnLinesDown) {
    const auto paths = outlineFont().getStringAsPoints("H\nH");
    ASSERT_EQ(paths.size(), 2u);
    const Box first = boxOf(paths[0]), second = boxOf(paths[1]);
    const float lh = outlineFont().getLineHeight();
    EXPECT_NEAR(second.minY, first.minY - lh, 0.01f);
    EXPECT_NEAR(second.minX, first.minX, 0.01f);
    const auto up = outlineFont().getStringAsPoints("H\nH", false);
    EXPECT_NEAR(boxOf(up[1]).minY, boxOf(up[0]).minY + lh, 0.01f);

    // The drawn text's box grows downward by a line height.
    const ofRectangle one = outlineFont().getStringBoundingBox("H", 0, 0);
    const ofRectangle two = outlineFont().getStringBoundingBox("H\nH", 0, 0);
    EXPECT_FLOAT_EQ(two.y, one.y);
    EXPECT_NEAR(two.height, one.height + lh, 0.01f);
}

TEST(Font, BoundingBoxFollowsTheDrawnGlyphs) {
    const ofRectangle empty = outlineFont().getStringBoundingBox("", 5, 7);
    EXPECT_EQ(empty.width, 0.0f);
    EXPECT_EQ(empty.height, 0.0f);
    const ofRectangle at0 = outlineFont().getStringBoundingBox("Orvek", 0, 0);
    const ofRectangle moved = outlineFont().getStringBoundingBox("Orvek", 100, 50);
    EXPECT_GT(at0.width, 100.0f);
    EXPECT_LT(at0.y, -40.0f);  // glyphs rise above the baseline
    EXPECT_FLOAT_EQ(moved.x, at0.x + 100);
    EXPECT_FLOAT_EQ(moved.y, at0.y + 50);
    EXPECT_FLOAT_EQ(moved.width, at0.width);
    // Outlines agree with the drawn glyphs within a pixel or two.
    const Box o = boxOf(outlineFont().getStringAsPoints("O")[0]);
    const ofRectangle drawn = outlineFont().getStringBoundingBox("O", 0, 0);
    EXPECT_NEAR(o.minX, drawn.x, 2.0f);
    EXPECT_NEAR(o.minY, drawn.y, 2.0f);
}
