#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>

#include "GlContext.h"
#include "LogCapture.h"
#include "TempBundle.h"
#include "ofFbo.h"
#include "ofGraphics.h"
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
    // A control code and a code point the font lacks make no path and no advance.
    const auto skipped = outlineFont().getStringAsPoints("A\x01\xE7\x8E\x8B" "A");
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

TEST(Font, NamesBeyondLatin1TraceEveryLetterTheFontHolds) {
    struct Case {
        const char* name;
        std::size_t paths;  // letters the font holds, spaces aside
    };
    const Case cases[] = {
        {"\xC5\x81ukasz Dvo\xC5\x99\xC3\xA1k", 12},                                    // Łukasz Dvořák
        {"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD \xD0\x9F\xD0\xB5\xD1\x82\xD1\x80\xD0\xBE\xD0\xB2", 10},  // Иван Петров
        {"Zo\xC3\xAB M\xC3\xBCller-Stra\xC3\x9F" "e", 16},                              // Zoë Müller-Straße
        {"O\xE2\x80\x99" "Brien", 7},                                                    // O’Brien
        {"\xCE\x91\xCE\xB8\xCE\xB7\xCE\xBD\xCE\xAC", 5},                                // Αθηνά
        {"\xE7\x8E\x8B\xE5\xB0\x8F\xE6\x98\x8E", 0},                                   // 王小明: not in the font
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto paths = outlineFont().getStringAsPoints(c.name);
        ASSERT_EQ(paths.size(), c.paths);
        float previousX = -1e9f;
        for (const ofPath& path : paths) {
            ASSERT_FALSE(path.getOutline().empty());
            // Each letter advances the pen: they stand left to right.
            const float x = boxOf(path).minX;
            EXPECT_GT(x, previousX);
            previousX = x;
        }
        const ofRectangle box = outlineFont().getStringBoundingBox(c.name, 0, 0);
        if (c.paths == 0) {
            EXPECT_EQ(box.width, 0.0f);
        } else {
            // The drawn text spans the traced one.
            EXPECT_NEAR(box.getRight(), boxOf(paths.back()).maxX, 2.0f);
        }
    }
    EXPECT_TRUE(outlineFont().hasGlyph(0x0141));   // Ł
    EXPECT_TRUE(outlineFont().hasGlyph(0x2019));   // ’
    EXPECT_FALSE(outlineFont().hasGlyph(0x738B));  // 王
    EXPECT_GT(outlineFont().getNumCharacters(), 1000);
}

TEST(Font, Utf8DecodesCharactersAndReplacesWhatIsNotUtf8) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<unsigned> codes;
    };
    const Case cases[] = {
        {"ascii", "Ab", {'A', 'b'}},
        {"two, three and four bytes", "\xC5\x81\xE2\x80\x99\xF0\x9F\x98\x80", {0x141, 0x2019, 0x1F600}},
        {"cut short at the end", "A\xE2\x80", {'A', 0xFFFD}},
        {"stray continuation", "\x80" "A", {0xFFFD, 'A'}},
        {"overlong slash", "\xC0\xAF" "A", {0xFFFD, 0xFFFD, 'A'}},
        {"overlong three-byte", "\xE0\x80\xAF", {0xFFFD}},
        {"surrogate", "\xED\xA0\x80" "A", {0xFFFD, 'A'}},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", {0xFFFD}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ofUTF8ToCodePoints(c.bytes), c.codes);
    }
    for (unsigned cp : {0x41u, 0x141u, 0x2019u, 0x738Bu, 0x1F600u})
        EXPECT_EQ(ofUTF8ToCodePoints(ofUTF8FromCodePoint(cp)), std::vector<unsigned>{cp});
    EXPECT_EQ(ofUTF8FromCodePoint(0xD800), "\xEF\xBF\xBD");
}

namespace {

long statusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field) + 1));
    return -1;
}

// The shipped font with its head table's unitsPerEm replaced: every glyph
// then comes out `shipped / upem` times larger at the same size.
std::string fontWithUnitsPerEm(const std::string& dir, int upem) {
    std::string bytes = TempBundle::readFile(QUORLEX_TEST_FONT);
    const auto u16 = [&](std::size_t at) { return (unsigned(uint8_t(bytes[at])) << 8) | uint8_t(bytes[at + 1]); };
    const auto u32 = [&](std::size_t at) { return (u16(at) << 16) | u16(at + 2); };
    const unsigned tables = u16(4);
    for (unsigned i = 0; i < tables; ++i) {
        const std::size_t entry = 12 + 16 * i;
        if (bytes.compare(entry, 4, "head") != 0) continue;
        const std::size_t field = u32(entry + 8) + 18;
        bytes[field] = static_cast<char>(upem >> 8);
        bytes[field + 1] = static_cast<char>(upem & 0xFF);
    }
    const std::string path = dir + "/upem" + std::to_string(upem) + ".ttf";
    TempBundle::writeFile(path, bytes);
    return path;
}

}  // namespace

TEST(Font, CraftedUnitsPerEmStaysWithinTheMemoryBound) {
    REQUIRE_GL();
    TempBundle bundle(false);
    for (int upem : {64, 16}) {
        SCOPED_TRACE(upem);
        const std::string path = fontWithUnitsPerEm(bundle.dataDir(), upem);
        // Peak memory from here on (writing 5 resets the high-water mark).
        const bool peakReset = static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5");
        const long before = statusKb("VmRSS:");
        LogCapture log;
        {
            ofTrueTypeFont font;
            ASSERT_TRUE(font.load(path, 64, true, true, true, 0.3f, 0));
            EXPECT_FALSE(font.getStringAsPoints("Orvek Manstrel").empty());
            font.drawString("Orvek Manstrel \xC5\x81ukasz 0123456789%", 10, 60);
            glFinish();
            EXPECT_LE(font.getAtlasBytes(), 4096u * 4096u);
            const long grown = statusKb(peakReset ? "VmHWM:" : "VmRSS:") - before;
            EXPECT_LT(grown, 64 * 1024) << "kB";
        }
        // Cut glyphs are told once, not once a glyph.
        int told = 0;
        for (const auto& line : log.lines()) told += line.message.find("are cut") != std::string::npos;
        EXPECT_EQ(told, 1);
    }
}

TEST(Font, TextNeedingMoreGlyphsThanTheAtlasHoldsStillDrawsWhole) {
    REQUIRE_GL();
    ofTrueTypeFont font;
    ASSERT_TRUE(font.load(QUORLEX_TEST_FONT, 12, true, true, false, 0.3f, 0));
    // Every letter the font has from U+0100 on, more than its atlas holds:
    // the text is drawn in parts, the atlas cleared in between.
    std::string many;
    int count = 0;
    for (unsigned cp = 0x100; cp < 0x10000 && count < 6000; ++cp) {
        if (!font.hasGlyph(cp) || font.getStringBoundingBox(ofUTF8FromCodePoint(cp), 0, 0).width == 0) continue;
        many += ofUTF8FromCodePoint(cp);
        ++count;
    }
    ASSERT_GT(count, 3000);
    // Spaces move the many letters out of the picture; what stays in it is
    // drawn before the first clear and after the last.
    const std::string text = "Wq" + std::string(40, ' ') + many + "\nWq";

    ofFbo whole, parts;
    for (ofFbo* fbo : {&whole, &parts}) fbo->allocate(64, 64);
    ofSetStyle(ofStyle());
    ofSetColor(255, 255, 255, 255);
    whole.begin();
    ofClear(0, 0, 0, 0);
    font.drawString(text, 4, 20);
    whole.end();
    EXPECT_GT(font.getAtlasBytes(), 0u);
    ofTrueTypeFont fresh;
    ASSERT_TRUE(fresh.load(QUORLEX_TEST_FONT, 12, true, true, false, 0.3f, 0));
    parts.begin();
    ofClear(0, 0, 0, 0);
    fresh.drawString("Wq\nWq", 4, 20);
    parts.end();

    ofPixels a, b;
    whole.readToPixels(a);
    parts.readToPixels(b);
    int visible = 0;
    for (std::size_t i = 3; i < b.size(); i += 4) visible += b[i] > 0;
    EXPECT_GT(visible, 100);
    EXPECT_TRUE(std::equal(a.getData(), a.getData() + a.size(), b.getData()));
}
