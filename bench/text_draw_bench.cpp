// Times the text a frame draws once its glyphs are cached: the 64 px name,
// the four-line 18 px affiliation, twenty 12 px log lines and nineteen
// 13 px panel rows, into a 1920x1080 layer. Run under Xvfb (llvmpipe).
#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "ofAppRunner.h"
#include "ofFbo.h"
#include "ofGraphics.h"
#include "ofTrueTypeFont.h"

namespace {

using bench::median;

struct Texts {
    std::string name;
    std::string affiliation;
    std::vector<std::string> log;
    std::vector<std::string> panel;
};

// Draws 200 frames and returns the median time of the last 180 in milliseconds; the first 20
// frames are dropped so that glyph caching and driver warm-up are not counted.
double timeFrames(const Texts& t, ofTrueTypeFont& nameFont, ofTrueTypeFont& affiliationFont,
                  ofTrueTypeFont& logFont, ofTrueTypeFont& panelFont, ofFbo& layer) {
    std::vector<double> ms;
    for (int frame = 0; frame < 200; ++frame) {
        const auto t0 = std::chrono::steady_clock::now();
        layer.begin();
        ofClear(0, 0, 0, 0);
        ofSetColor(255, 255, 255, 255);
        nameFont.drawString(t.name, 300, 800);
        affiliationFont.drawString(t.affiliation, 300, 850);
        // Log lines are 14 px apart from y = 20, so the twentieth (k = 19) sits at 286.
        for (std::size_t k = 0; k < t.log.size(); ++k) logFont.drawString(t.log[k], 20, 20 + 14.0f * k);
        // Panel rows are 24 px apart in a column at x = 1540, so the nineteenth (k = 18) sits at
        // 462.
        for (std::size_t k = 0; k < t.panel.size(); ++k) panelFont.drawString(t.panel[k], 1540, 30 + 24.0f * k);
        layer.end();
        // Waits for the queued GL work before the clock stops; without it the time would cover
        // only the issuing of the calls.
        glFinish();
        const auto t1 = std::chrono::steady_clock::now();
        if (frame >= 20) ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return median(ms);
}

}  // namespace

int main() {
    if (!bench::openDrawingWindow()) return 1;

    ofTrueTypeFont nameFont, affiliationFont, logFont, panelFont;
    nameFont.load(QUORLEX_TEST_FONT, 64, true, true, true, 0.3f, 0);
    affiliationFont.load(QUORLEX_TEST_FONT, 18, true, true, true, 0.3f, 0);
    logFont.load(QUORLEX_TEST_FONT, 12, true, true, false, 0.3f, 0);
    panelFont.load(QUORLEX_TEST_FONT, 13, true, false, false, 0.0f, 0);
    ofFbo layer;
    layer.allocate(1920, 1080);

    Texts latin;
    latin.name = "Orvek Manstrel";
    latin.affiliation =
        "Institute of Applied Studio Sciences\nDepartment of Moving Pictures\nNorth Campus, Building 7\nGuest speaker";
    for (int k = 0; k < 20; ++k) latin.log.push_back("saving file: /home/operator/renders/caption_" + std::to_string(k) + ".png");
    for (int k = 0; k < 19; ++k) latin.panel.push_back("Control row " + std::to_string(k) + "  1000");

    // Starts as a copy of the Latin texts so the log and panel lines stay identical, and only the
    // replaced strings change the measured cost.
    Texts wide = latin;
    wide.name = "\xC5\x81ukasz Dvo\xC5\x99\xC3\xA1k";
    wide.affiliation = "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD \xD0\x9F\xD0\xB5\xD1\x82\xD1\x80\xD0\xBE\xD0\xB2\nZo\xC3\xAB M\xC3\xBCller-Stra\xC3\x9F" "e\nO\xE2\x80\x99" "Brien\n\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1";
    // Puts the name into the 13 px panel font as well, so that font also draws text beyond
    // Latin-1.
    wide.panel[9] = "Name  " + wide.name;

    // Empty strings and vectors draw nothing, so this run times the layer's bind, clear and finish
    // alone, a baseline for the other two.
    const Texts none;
    std::printf("layer clear alone              %7.3f ms (median of 180)\n",
                timeFrames(none, nameFont, affiliationFont, logFont, panelFont, layer));
    std::printf("text frame, Latin texts        %7.3f ms (median of 180)\n",
                timeFrames(latin, nameFont, affiliationFont, logFont, panelFont, layer));
    std::printf("text frame, beyond Latin-1     %7.3f ms (median of 180)\n",
                timeFrames(wide, nameFont, affiliationFont, logFont, panelFont, layer));
    return 0;
}
