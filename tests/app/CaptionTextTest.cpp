#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "CaptionAnimation.h"
#include "CaptionTextBound.h"
#include "DecodePng.h"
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
// U+0301 (a combining mark, 0 px) and V after A (6 px, kerned), in a window
// 100 x 50 with lines 20 px apart. With the caption's origin in the window
// that is 4 lines of at most 41 code points that move the pen, each line
// kept while its pen is short of 120 px (12 code points of 10 px).
TEST(CaptionTextBound, KeepsWhatCanAppearInTheWindowAndNoMore) {
    int calls = 0;
    const auto advance = [&calls](std::uint32_t previous, std::uint32_t code) {
        ++calls;
        if (code == 0x301) return 0.0f;
        return previous == 'A' && code == 'V' ? 6.0f : 10.0f;
    };
    const auto a = [](std::size_t n) { return std::string(n, 'a'); };
    const auto marks = [](std::size_t n) {
        std::string text;
        for (std::size_t i = 0; i < n; ++i) text += "\xCC\x81";
        return text;
    };
    std::string replacement12;
    for (int i = 0; i < 12; ++i) replacement12 += "\xEF\xBF\xBD";
    std::string avs, xLines;
    for (int i = 0; i < 5000; ++i) avs += "AV";
    for (int i = 0; i < 1000; ++i) xLines += i ? "\nx" : "x";
    // Lines [first, end) of a text whose every line is "x".
    const auto xs = [](std::size_t first, std::size_t end) {
        std::vector<CaptionTextLine> lines;
        for (std::size_t k = first; k < end; ++k) lines.push_back({k, 0.0f, "x"});
        return lines;
    };
    const std::string sixLines = "ab\ncd\nef\ngh\nij\nkl";
    struct Case {
        const char* what;
        std::string text;
        float left, top;  // the window's corner in caption coordinates: minus the caption's origin
        bool linesUpToo;
        std::vector<CaptionTextLine> shown;
        bool cut;
        bool measuresAll;  // once: nothing tells sooner that no later code point moves the pen
    };
    const Case cases[] = {
        {"short", "Grace Hopper", 0, 0, false, {{0, 0, "Grace Hopper"}}, false, false},
        {"empty", "", 0, 0, false, {}, false, false},
        {"four short lines", "ab\ncd\nef\ngh", 0, 0, false, {{0, 0, "ab"}, {1, 0, "cd"}, {2, 0, "ef"}, {3, 0, "gh"}},
         false, false},
        {"twelve fit", a(12), 0, 0, false, {{0, 0, a(12)}}, false, false},
        {"a long line", a(10000), 0, 0, false, {{0, 0, a(12)}}, true, false},
        {"a long line, then a short one", a(50) + "\nbc", 0, 0, false, {{0, 0, a(12)}, {1, 0, "bc"}}, true, false},
        {"six lines", sixLines, 0, 0, false, {{0, 0, "ab"}, {1, 0, "cd"}, {2, 0, "ef"}, {3, 0, "gh"}}, true, false},
        {"a million line breaks: nothing to show is left out", std::string(1 << 20, '\n'), 0, 0, false, {}, false,
         false},
        {"marks that do not move the pen: eight stack, the rest add nothing", marks(1000), 0, 0, false,
         {{0, 0, marks(8)}}, false, true},
        {"marks, then letters", "a" + marks(100) + "bb", 0, 0, false, {{0, 0, "a" + marks(8) + "bb"}}, false, false},
        {"bytes that are no UTF-8", std::string(50, '\xFF'), 0, 0, false, {{0, 0, replacement12}}, true, false},
        // The caption dragged past the window's left or top edge.
        {"a long line, the caption 60 px left of the window", a(10000), 60, 0, false, {{0, 0, a(18)}}, true, false},
        {"a long line, the caption a window and more left of it", a(10000), 1000, 0, false, {{0, 880, a(24)}}, true,
         false},
        {"short, the caption a window and more left of it: out of sight, not cut", "Grace Hopper", 1000, 0, false,
         {}, false, false},
        {"four short lines, the caption a window and more above it", "ab\ncd\nef\ngh", 0, 1000, false, {}, false,
         false},
        {"a kerned pair split where the kept part starts", avs, 1012, 0, false,
         {{0, 886, "V" + std::string(avs, 0, 30)}}, true, false},
        {"six lines, the caption 60 px above the window", sixLines, 0, 60, false,
         {{0, 0, "ab"}, {1, 0, "cd"}, {2, 0, "ef"}, {3, 0, "gh"}, {4, 0, "ij"}, {5, 0, "kl"}}, false, false},
        {"a thousand lines, the caption far above the window", xLines, 0, 10000, false, xs(496, 504), true, false},
        {"lines going up too, the caption below the window", xLines, 0, -500, true,
         [&] {
             std::vector<CaptionTextLine> lines = xs(0, 4);
             for (const CaptionTextLine& up : xs(19, 27)) lines.push_back(up);
             return lines;
         }(),
         true, false},
    };
    const int kept = 4 * 41;  // calls for what the window keeps at most
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CaptionTextIndex index = indexCaptionText(c.text);
        CaptionTextView view;
        view.left = c.left;
        view.top = c.top;
        view.width = 100;
        view.height = 50;
        view.linesUpToo = c.linesUpToo;
        calls = 0;
        const CaptionTextBound bound = boundCaptionText(c.text, index, view, 20, advance);
        EXPECT_EQ(bound.lines, c.shown);
        EXPECT_EQ(bound.cut, c.cut);
        EXPECT_EQ(bound.view, view);
        std::size_t length = 0;
        for (const CaptionTextLine& line : c.shown) length += captionTextLength(line.text);
        EXPECT_EQ(bound.length, length);
        if (!c.measuresAll) {
            EXPECT_LE(calls, kept);  // only what is kept and what lies before it
        }
        // Worked out again, from what the index holds: no more than a sample
        // spacing measured beyond what is kept, however long the text.
        calls = 0;
        EXPECT_EQ(boundCaptionText(c.text, index, view, 20, advance).lines, c.shown);
        EXPECT_LE(calls, kept + static_cast<int>(CaptionTextIndex::sampleSpacing));
    }

    // A megabyte on one line, the caption dragged ever further left: the
    // first time measures what lies before the window, after that the
    // index leaps to it, back or forth.
    const std::string megabyte = a(1 << 20);
    CaptionTextIndex index = indexCaptionText(megabyte);
    CaptionTextView view;
    view.width = 100;
    view.height = 50;
    for (float left : {5e6f, 5e6f + 500, 2e6f, 2e7f, 1e7f}) {
        SCOPED_TRACE(left);
        view.left = left;
        calls = 0;
        const CaptionTextBound bound = boundCaptionText(megabyte, index, view, 20, advance);
        if (left == 2e7f) {
            // All of it a window and more out of sight: nothing is kept, and
            // nothing past what would be.
            EXPECT_TRUE(bound.lines.empty());
            EXPECT_FALSE(bound.cut);
            continue;
        }
        EXPECT_TRUE(bound.cut);
        // From the code point whose pen comes within a line height of a
        // window short of the window's left edge, to a line height past its
        // right edge.
        ASSERT_EQ(bound.lines.size(), 1u);
        EXPECT_EQ(bound.lines[0].x, left - 120);
        EXPECT_EQ(bound.length, 24u);
        if (left != 5e6f) {
            EXPECT_LE(calls, kept + static_cast<int>(CaptionTextIndex::sampleSpacing));
        }
    }

    // A font that is not loaded has no line height: nothing is drawn, the
    // text stays as it is.
    CaptionTextIndex unloaded = indexCaptionText(a(5000));
    view.left = 0;
    const CaptionTextBound whole = boundCaptionText(a(5000), unloaded, view, 0, advance);
    EXPECT_FALSE(whole.cut);
    EXPECT_EQ(captionTextShown(whole), a(5000));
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
    const std::string nameShown = captionTextShown(app->nameShown);
    ASSERT_LT(nameShown.size(), 200u);
    EXPECT_EQ(name.rfind(nameShown, 0), 0u);  // the name's start
    // The shown part reaches past the window's right edge.
    EXPECT_GT(app->nameFont.getStringBoundingBox(nameShown, 100, 0).getRight(), 1920.0f);
    EXPECT_EQ(app->namePaths.size(), nameShown.size());
    EXPECT_LT(app->totalOutlinePoints, 200 * 300);
    const std::string nameLine = "the name is longer than the window shows: " + std::to_string(nameShown.size()) +
                                 " of its 10000 characters are drawn";
    EXPECT_EQ(std::count(app->messageLog.begin(), app->messageLog.end(), nameLine), 1);

    // Half a megabyte of short lines through the affiliation dialog.
    std::string affiliation;
    for (int i = 0; i < (1 << 19) / 9; ++i) affiliation += "Dept. \xC3\xA9\n";
    nextText = affiliation;
    driver->keyPress('C');
    EXPECT_EQ(app->affiliationString, affiliation);
    const std::string affiliationShown = captionTextShown(app->affiliationShown);
    ASSERT_LT(affiliationShown.size(), 60u * 9u);
    EXPECT_EQ(affiliation.rfind(affiliationShown, 0), 0u);
    EXPECT_EQ(app->messageLog.back().rfind("the affiliation is longer than the window shows: ", 0), 0u)
        << app->messageLog.back();
    // Asked for again, the dialog shows the text as the window does (with
    // the caption where it stands here, as at the window's corner).
    nextTextConfirmed = false;
    driver->keyPress('C');
    EXPECT_EQ(textDialogCalls.back().first, "Set Affiliation\n" + affiliationShown);
    EXPECT_EQ(app->affiliationString, affiliation);
    nextTextConfirmed = true;

    // A megabyte of letters the font lacks, through the name dialog: they
    // leave the pen where it stands, so nothing the window could show is
    // left out (no cut is reported) and the missing-letter line stays short.
    std::string cjk;
    for (std::uint32_t cp = 0x4E00; cjk.size() < (1u << 20); cp = cp == 0x9FFF ? 0x4E00 : cp + 1)
        cjk += ofUTF8FromCodePoint(cp);
    nextText = cjk;
    const std::size_t before = app->messageLog.size();
    driver->keyPress('c');
    EXPECT_EQ(app->nameString, cjk);
    EXPECT_TRUE(app->namePaths.empty());
    ASSERT_EQ(app->messageLog.size(), before + 1);
    EXPECT_EQ(app->messageLog.back().rfind("font has no glyph for \"\xE4\xB8\x80\" (U+4E00), ", 0), 0u);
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
}

// Show draws every letter the window can hold, wherever the caption stands:
// in the layer and in the exported PNG the name's ink ends where the font
// puts the end of the whole name (its last letter), not short of it, and so
// do the outlines the trace draws. The caption gets there through the
// panel's value or a drag.
TEST_F(AppTest, ShowDrawsTheNameToItsLastVisibleLetterWhereverItStands) {
    writeSettings("\t<In_Interval>100</In_Interval>\n\t<Show_Interval>30000</Show_Interval>\n");
    start();
    const std::string orvek3 = "Orvek Manstrel Orvek Manstrel Orvek Manstrel";
    struct Case {
        const char* what;
        std::string name;
        ofVec2f position;
        float dragged;  // px the caption is dragged left to get to `position`
    };
    const Case cases[] = {
        {"beyond Latin-1, inside the window", kLukasz, {400, 500}, 0},
        {"44 letters, 600 px left of the window", orvek3, {-600, 300}, 0},
        {"44 letters typed at (400, 300), then dragged 1000 px left", orvek3, {-600, 300}, 1000},
    };
    const std::string png = bundle.dataFile("0000.png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ofVec2f start(c.position.x + c.dragged, c.position.y);
        app->positionSlider = start;
        app->setName(c.name);
        if (c.dragged > 0) {
            // Grabbed just under the baseline, moved 50 px an event.
            app->captionRect = ofRectangle(start.x, start.y, 700, 100);
            int x = static_cast<int>(start.x) + 650;
            const int y = static_cast<int>(start.y) + 20;
            driver->mousePress(x, y);
            for (float moved = 0; moved < c.dragged; moved += 50) driver->mouseDrag(x -= 50, y);
            driver->mouseRelease(x, y);
        }
        ASSERT_EQ(static_cast<ofVec2f>(app->positionSlider), c.position);
        ASSERT_TRUE(runUntilPhase(CAPTION_PHASE_SHOW));
        driver->frame(1);
        EXPECT_EQ(app->nameShown.length, captionTextLength(c.name));
        const ofPixels layer = readLayer();
        std::remove(png.c_str());
        app->save();
        const DecodedPng file = decodePng(png);
        ASSERT_TRUE(file.ok && file.channels == 4 && file.width == 1920 && file.height == 1080);
        // The PNG's alpha as a layer-shaped picture, to count the same way.
        ofPixels exported;
        exported.allocate(1920, 1080, OF_IMAGE_COLOR_ALPHA);
        std::copy(file.samples.begin(), file.samples.end(), exported.getData());

        const ofRectangle box = app->nameFont.getStringBoundingBox(c.name, c.position.x, c.position.y);
        ASSERT_LT(box.getRight(), 1900.0f);
        const int right = static_cast<int>(std::lround(box.getRight()));
        const int left = std::max(0, static_cast<int>(std::lround(box.x)));
        const int top = static_cast<int>(box.y), bottom = static_cast<int>(box.getBottom()) + 1;
        for (const ofPixels* picture : {&layer, static_cast<const ofPixels*>(&exported)}) {
            // The last letter is there, and nothing beyond it.
            EXPECT_GT(countVisible(*picture, right - 15, top, right, bottom), 100);
            EXPECT_EQ(countVisible(*picture, right + 2, top, right + 60, bottom), 0);
            // So is the first letter the window shows.
            EXPECT_GT(countVisible(*picture, left, top, left + 15, bottom), 100);
        }
        float maxX = -1e9f;
        for (const ofPath& path : app->namePaths)
            for (const ofPolyline& line : path.getOutline())
                for (const ofPoint& p : line.getVertices()) maxX = std::max(maxX, p.x);
        EXPECT_NEAR(c.position.x + maxX, box.getRight(), 3.0f);
    }
    // The name was set where it reached past the window's right edge, and
    // the log said so then; set where all of it shows, nothing is said.
    const std::string cut = "the name is longer than the window shows: 39 of its 44 characters are drawn";
    EXPECT_EQ(std::count(app->messageLog.begin(), app->messageLog.end(), cut), 1);

    // Far out of sight the affiliation is not drawn at all, and its dialog
    // still shows all of it.
    app->positionSlider = ofVec2f(-5000, 300);
    driver->frame(1);
    EXPECT_TRUE(app->affiliationShown.lines.empty());
    nextTextConfirmed = false;
    driver->keyPress('C');
    EXPECT_EQ(textDialogCalls.back().first, "Set Affiliation\n" + app->affiliationString);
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
