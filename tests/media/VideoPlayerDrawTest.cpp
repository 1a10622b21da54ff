#include <gtest/gtest.h>

#include <GL/glew.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "GlContext.h"
#include "TempBundle.h"
#include "TestClip.h"
#include "ofGraphics.h"
#include "ofVideoPlayer.h"

namespace {

constexpr int kW = 320, kH = 240;

struct Rgb {
    int r, g, b;
};

Rgb pixelAt(int x, int y) {
    unsigned char p[4] = {};
    glReadPixels(x, kH - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);  // y counted from the top
    return {p[0], p[1], p[2]};
}

void expectNear(Rgb got, Rgb want, const char* where) {
    EXPECT_NEAR(got.r, want.r, 8) << where;
    EXPECT_NEAR(got.g, want.g, 8) << where;
    EXPECT_NEAR(got.b, want.b, 8) << where;
}

}  // namespace

// The player's picture goes through the real texture path: a red movie drawn
// stretched into a rectangle covers exactly that rectangle of the window.
TEST(VideoPlayerDraw, CurrentPictureIsDrawnStretchedIntoTheRectangle) {
    if (!ensureGlContext(kW, kH)) GTEST_SKIP() << "no GL context";
    TempBundle dir(false);
    const std::string movie = dir.root() + "/red.mov";
    TestClip red;
    red.source = "color=c=0xFF0000";
    red.width = 32;
    red.height = 16;
    red.seconds = 0.5;
    ASSERT_TRUE(makeTestClip(movie, red));

    ofVideoPlayer player;
    ASSERT_TRUE(player.load(movie));
    player.setLoopType(OF_LOOP_NORMAL);
    player.play();
    // The first picture is due as soon as the player's thread has it.
    const auto opening = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
        player.update();
    } while (!player.isFrameNew() && std::chrono::steady_clock::now() < opening);
    EXPECT_TRUE(player.isFrameNew());

    glViewport(0, 0, kW, kH);
    ofSetupScreenOrtho(kW, kH);
    ofBackground(0, 0, 255);
    player.draw(40, 30, 200, 100);  // 32x16 stretched to 200x100
    glFinish();
    expectNear(pixelAt(41, 31), {255, 0, 0}, "top left inside");
    expectNear(pixelAt(238, 128), {255, 0, 0}, "bottom right inside");
    expectNear(pixelAt(140, 80), {255, 0, 0}, "centre");
    expectNear(pixelAt(38, 80), {0, 0, 255}, "left of it");
    expectNear(pixelAt(242, 80), {0, 0, 255}, "right of it");
    expectNear(pixelAt(140, 28), {0, 0, 255}, "above it");
    expectNear(pixelAt(140, 132), {0, 0, 255}, "below it");

    // Looping keeps bringing pictures in past the movie's end (12 pictures).
    int fresh = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (fresh < 30 && std::chrono::steady_clock::now() < giveUp) {
        player.update();
        if (player.isFrameNew()) ++fresh;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(fresh, 30);
    EXPECT_TRUE(player.isLoaded());

    player.closeMovie();
    EXPECT_FALSE(player.isLoaded());
    EXPECT_FALSE(player.isFrameNew());
    ofBackground(0, 0, 255);
    player.draw(40, 30, 200, 100);  // a closed player draws nothing
    glFinish();
    expectNear(pixelAt(140, 80), {0, 0, 255}, "after close");
}
