#include <png.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "CaptionAnimation.h"
#include "CaptionTextBound.h"
#include "MissingGlyphs.h"
#include "TempBundle.h"

// Names beyond Latin-1 on the real program: traced, drawn, shown in the
// panel, and what the font lacks reported once; the traced stroke solid on
// every contour, in the layer and in the exported PNG.

namespace {

const std::string kLukasz = "\xC5\x81ukasz Dvo\xC5\x99\xC3\xA1k";
const std::string kIvan = "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD \xD0\x9F\xD0\xB5\xD1\x82\xD1\x80\xD0\xBE\xD0\xB2";
const std::string kZoe = "Zo\xC3\xAB M\xC3\xBCller-Stra\xC3\x9F" "e";
const std::string kOBrien = "O\xE2\x80\x99" "Brien";
const std::string kWang = "\xE7\x8E\x8B\xE5\xB0\x8F\xE6\x98\x8E";  // 王小明

// The point's pixel in a top-row-first RGBA picture of the window's size.
int alphaAt(const unsigned char* rgba, int width, float x, float y) {
    return rgba[(static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 4 + 3];
}

}  // namespace

TEST(MissingGlyphs, NamesEachMissingCharacterOnceWithItsCodePoint) {
    const auto lacksCjk = [](std::uint32_t cp) { return cp < 0x3000; };
    EXPECT_EQ(missingGlyphsLine("Orvek", lacksCjk), "");
    EXPECT_EQ(missingGlyphsLine("\xE7\x8E\x8B", lacksCjk), "font has no glyph for \"\xE7\x8E\x8B\" (U+738B)");
    EXPECT_EQ(missingGlyphsLine("A" + kWang + "\n\xE7\x8E\x8B", lacksCjk),
              "font has no glyph for \"\xE7\x8E\x8B\" (U+738B), \"\xE5\xB0\x8F\" (U+5C0F), \"\xE6\x98\x8E\" (U+660E)");
    // Layout codes are never missing; a control character is named by code only.
    const auto none = [](std::uint32_t) { return false; };
    EXPECT_EQ(missingGlyphsLine("\n\t", none), "");
    EXPECT_EQ(missingGlyphsLine("\xC2\x85", none), "font has no glyph for (U+0085)");
}

TEST(MissingGlyphs, ALongListNamesTheFirstTenAndCountsTheRest) {
    const auto none = [](std::uint32_t) { return false; };
    // 10,000 distinct letters (from U+4E00), each a few times over.
    std::string text;
    for (int round = 0; round < 3; ++round)
        for (std::uint32_t cp = 0x4E00; cp < 0x4E00 + 10000; ++cp) text += ofUTF8FromCodePoint(cp);
    const std::string line = missingGlyphsLine(text, none);
    EXPECT_EQ(line.rfind("font has no glyph for \"\xE4\xB8\x80\" (U+4E00), ", 0), 0u) << line.substr(0, 80);
    EXPECT_NE(line.find("\"\xE4\xB8\x89\" (U+4E09) ... and 9990 more"), std::string::npos) << line;
    EXPECT_LT(line.size(), 200u);
    // Ten or fewer are all named.
    EXPECT_EQ(missingGlyphsLine(text.substr(0, 3 * 10), none).find("more"), std::string::npos);
}

// The visible part of a caption text, with every code point 10 px wide but
// U+0301 (a combining mark, 0 px), in a window 100 x 50 with lines 20 px
// apart: 4 lines of at most 41 code points, each line kept while its pen is
// short of 120 px (12 code points of 10 px).
TEST(CaptionTextBound, KeepsWhatCanAppearInTheWindowAndNoMore) {
    int calls = 0;
    const auto advance = [&calls](std::uint32_t, std::uint32_t code) {
        ++calls;
        return code == 0x301 ? 0.0f : 10.0f;
    };
    const std::string a12(12, 'a');
    std::string marks;
    for (int i = 0; i < 1000; ++i) marks += "\xCC\x81";
    std::string marks41;
    for (int i = 0; i < 41; ++i) marks41 += "\xCC\x81";
    std::string replacement12;
    for (int i = 0; i < 12; ++i) replacement12 += "\xEF\xBF\xBD";
    struct Case {
        const char* what;
        std::string text;
        std::string shown;
        bool cut;
    };
    const Case cases[] = {
        {"short", "Grace Hopper", "Grace Hopper", false},
        {"empty", "", "", false},
        {"four short lines", "ab\ncd\nef\ngh", "ab\ncd\nef\ngh", false},
        {"twelve fit", a12, a12, false},
        {"a long line", std::string(10000, 'a'), a12, true},
        {"a long line, then a short one", std::string(50, 'a') + "\nbc", a12 + "\nbc", true},
        {"six lines", "ab\ncd\nef\ngh\nij\nkl", "ab\ncd\nef\ngh\n", true},
        {"a million line breaks", std::string(1 << 20, '\n'), "\n\n\n\n", true},
        {"marks that do not move the pen", marks, marks41, true},
        {"bytes that are no UTF-8", std::string(50, '\xFF'), replacement12, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls = 0;
        const CaptionTextBound bound = boundCaptionText(c.text, 100, 50, 20, advance);
        EXPECT_EQ(bound.text, c.shown);
        EXPECT_EQ(bound.cut, c.cut);
        EXPECT_LE(calls, 4 * 41);  // measured: only what is kept, never the whole text
    }
    // A font that is not loaded has no line height: nothing is drawn, the
    // text stays as it is.
    EXPECT_FALSE(boundCaptionText(std::string(5000, 'a'), 100, 50, 0, advance).cut);
    EXPECT_EQ(captionTextLength("a\xC5\x81\xE7\x8E\x8B"), 3u);
}

// Names and affiliations as long as the settings file or a dialog holds:
// what is drawn and traced is bounded by the window, the operator is told
// once, and the settings keep every character.
TEST_F(AppTest, LongTextsDrawOnlyWhatTheWindowShowsAndKeepEveryCharacter) {
    std::string name;
    for (int i = 0; i < 10000; ++i) name += static_cast<char>('a' + i % 26);
    writeSettings("\t<Position>100, 500</Position>\n\t<Name>" + name + "</Name>\n");
    start();
    EXPECT_EQ(app->nameString, name);
    EXPECT_EQ(static_cast<std::string>(app->nameLabel), name);
    ASSERT_LT(app->nameShown.size(), 200u);
    EXPECT_EQ(name.rfind(app->nameShown, 0), 0u);  // the name's start
    // The shown part reaches past the window's right edge.
    EXPECT_GT(app->nameFont.getStringBoundingBox(app->nameShown, 0, 0).getRight(), 1920.0f);
    EXPECT_EQ(app->namePaths.size(), app->nameShown.size());
    EXPECT_LT(app->totalOutlinePoints, 200 * 300);
    const std::string nameLine = "the name is longer than the window shows: " +
                                 std::to_string(app->nameShown.size()) + " of its 10000 characters are drawn";
    EXPECT_EQ(std::count(app->messageLog.begin(), app->messageLog.end(), nameLine), 1);

    // Half a megabyte of short lines through the affiliation dialog.
    std::string affiliation;
    for (int i = 0; i < (1 << 19) / 9; ++i) affiliation += "Dept. \xC3\xA9\n";
    nextText = affiliation;
    driver->keyPress('C');
    EXPECT_EQ(app->affiliationString, affiliation);
    ASSERT_LT(app->affiliationShown.size(), 60u * 9u);
    EXPECT_EQ(affiliation.rfind(app->affiliationShown, 0), 0u);
    EXPECT_EQ(app->messageLog.back().rfind("the affiliation is longer than the window shows: ", 0), 0u)
        << app->messageLog.back();
    // Asked for again, the dialog shows the text as the window does.
    nextTextConfirmed = false;
    driver->keyPress('C');
    EXPECT_EQ(textDialogCalls.back().first, "Set Affiliation\n" + app->affiliationShown);
    EXPECT_EQ(app->affiliationString, affiliation);
    nextTextConfirmed = true;

    // A megabyte of letters the font lacks, through the name dialog: the
    // missing-letter line stays short.
    std::string cjk;
    for (std::uint32_t cp = 0x4E00; cjk.size() < (1u << 20); ++cp) cjk += ofUTF8FromCodePoint(cp);
    nextText = cjk;
    const std::size_t before = app->messageLog.size();
    driver->keyPress('c');
    EXPECT_EQ(app->nameString, cjk);
    EXPECT_TRUE(app->namePaths.empty());
    ASSERT_EQ(app->messageLog.size(), before + 2);
    EXPECT_NE(app->messageLog.back().find(" more"), std::string::npos);
    EXPECT_LT(app->messageLog.back().size(), 200u);

    // Frames through the whole cycle draw the bounded parts.
    app->setName(name);
    setIntervals(100, 100, 100);
    for (int phase : {CAPTION_PHASE_SHOW, CAPTION_PHASE_OUT, CAPTION_PHASE_IN}) ASSERT_TRUE(runUntilPhase(phase));

    driver->close();
    const std::string saved = TempBundle::readFile(bundle.dataFile("settings.xml"));
    EXPECT_NE(saved.find("<Name>" + name + "</Name>"), std::string::npos);
    EXPECT_GT(saved.size(), affiliation.size());
}

TEST_F(AppTest, NamesTraceAndDrawEveryLetterAndLogWhatTheFontLacksOnce) {
    writeSettings("\t<Position>400, 500</Position>\n");
    start();
    struct Case {
        std::string name;
        std::size_t paths;
        std::string logged;  // "" when the font has every letter
    };
    const std::vector<Case> cases = {
        {kLukasz, 12, ""},
        {kIvan, 10, ""},
        {kZoe, 16, ""},
        {kOBrien, 7, ""},
        {"Li " + kWang, 2,
         "font has no glyph for \"\xE7\x8E\x8B\" (U+738B), \"\xE5\xB0\x8F\" (U+5C0F), \"\xE6\x98\x8E\" (U+660E)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t logLines = app->messageLog.size();
        app->setName(c.name);
        EXPECT_EQ(app->namePaths.size(), c.paths);
        EXPECT_EQ(static_cast<std::string>(app->nameLabel), c.name);
        driver->frame(3);  // frames add nothing to the log
        if (c.logged.empty()) {
            EXPECT_EQ(app->messageLog.size(), logLines);
        } else {
            ASSERT_EQ(app->messageLog.size(), logLines + 1);
            EXPECT_EQ(app->messageLog.back(), c.logged);
        }
    }
    // The affiliation is checked against its own font, once per change.
    const std::size_t logLines = app->messageLog.size();
    app->setAffiliation(kIvan + "\n" + kWang.substr(0, 3));
    driver->frame(2);
    ASSERT_EQ(app->messageLog.size(), logLines + 1);
    EXPECT_EQ(app->messageLog.back(), "font has no glyph for \"\xE7\x8E\x8B\" (U+738B)");

    // Show draws every letter: the filled name is as wide as its outlines.
    app->setName(kLukasz);
    ASSERT_TRUE(runUntilPhase(CAPTION_PHASE_SHOW));
    driver->frame(1);
    const ofPixels layer = readLayer();
    const ofVec2f origin = app->positionSlider;
    float minX = 1e9f, maxX = -1e9f;
    for (const ofPath& path : app->namePaths)
        for (const ofPolyline& line : path.getOutline())
            for (const ofPoint& p : line.getVertices()) {
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
            }
    const int top = static_cast<int>(origin.y) - 70, bottom = static_cast<int>(origin.y) + 5;
    // The first letter (Ł) and the last (k) are both drawn.
    EXPECT_GT(countVisible(layer, static_cast<int>(origin.x + minX), top, static_cast<int>(origin.x + minX) + 15, bottom), 100);
    EXPECT_GT(countVisible(layer, static_cast<int>(origin.x + maxX) - 15, top, static_cast<int>(origin.x + maxX), bottom), 100);
}

TEST_F(AppTest, PanelNameRowShowsEveryLetter) {
    start();
    // The same font file at the panel's size, as the reference for widths.
    ofTrueTypeFont reference;
    ASSERT_TRUE(reference.load(bundle.dataFile("DIN Alternate Bold.ttf"), 13, true, true, false, 0.0f, 0));
    ofFbo panel;
    panel.allocate(1920, 1080);
    for (const std::string& name : {kZoe, kIvan, kLukasz, kOBrien}) {
        SCOPED_TRACE(name);
        app->setName(name);
        panel.begin();
        ofClear(0, 0, 0, 0);
        app->gui.draw();
        panel.end();
        ofPixels px;
        panel.readToPixels(px);
        // The value is right-aligned in the row, 20 px in from its right
        // edge, in the brightest grey of the row.
        const ofRectangle row = app->nameLabel.getShape();
        int left = -1, right = -1;
        for (int x = static_cast<int>(row.x + row.width / 3); x < static_cast<int>(row.getRight()); ++x)
            for (int y = static_cast<int>(row.y); y < static_cast<int>(row.getBottom()); ++y)
                if (pixelAt(px, x, y).r > 150) {
                    if (left < 0) left = x;
                    right = x;
                }
        ASSERT_GE(left, 0) << "no text in the Name row";
        const ofRectangle box = reference.getStringBoundingBox(name, 0, 0);
        EXPECT_NEAR(right - left + 1, box.width, 2.0f);
        EXPECT_NEAR(right + 1, row.getRight() - 20, 2.0f);
    }
}

TEST_F(AppTest, TracedStrokeIsSolidAlongEveryContourInTheLayerAndThePng) {
    writeSettings("\t<Position>400, 500</Position>\n\t<Show_Interval>30</Show_Interval>\n\t<Name>eao</Name>\n");
    start();
    ASSERT_TRUE(runUntilPhase(CAPTION_PHASE_SHOW));
    ASSERT_TRUE(runUntilPhase(CAPTION_PHASE_OUT));
    driver->frame(1);  // the first Out frame: every contour whole
    ASSERT_EQ(app->animationPhase, CAPTION_PHASE_OUT);
    const ofPixels layer = readLayer();
    app->save();
    const std::string file = bundle.dataFile("0000.png");
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, file.c_str())) << file;
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> png(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, png.data(), 0, nullptr));
    ASSERT_EQ(png.size(), layer.size());

    // The stroke's centre line: every resampled point of every contour.
    const ofVec2f origin = app->positionSlider;
    int contours = 0, points = 0;
    for (const ofPath& path : app->namePaths) {
        for (const ofPolyline& line : path.getOutline()) {
            ++contours;
            const ofPolyline q = line.getResampledByCount(app->resampleCount);
            for (std::size_t k = 0; k < q.size(); ++k, ++points) {
                const float x = origin.x + q[k].x, y = origin.y + q[k].y;
                ASSERT_EQ(alphaAt(layer.getData(), 1920, x, y), 255) << "contour " << contours << " point " << k;
                ASSERT_EQ(alphaAt(png.data(), 1920, x, y), 255) << "contour " << contours << " point " << k;
                const Rgba c = pixelAt(layer, static_cast<int>(x), static_cast<int>(y));
                ASSERT_EQ(c.r + c.g + c.b, 3 * 255);  // Main Color, white
            }
        }
    }
    EXPECT_EQ(contours, 6);  // e, a and o each with a hole
    EXPECT_EQ(points, app->totalOutlinePoints);
    // Edges stay soft: partly covered pixels line the strokes.
    int partial = 0;
    for (std::size_t i = 3; i < layer.size(); i += 4) partial += layer[i] > 0 && layer[i] < 255;
    EXPECT_GT(partial, points / 2);
}
