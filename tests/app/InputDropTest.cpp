#include <chrono>
#include <filesystem>

#include "DropTypes.h"
#include "AppFixture.h"
#include "TestClip.h"

namespace fs = std::filesystem;

namespace {

TEST(DoesIncludeExtensions, MatchesTheLastDotOfTheWholePathExactly) {
    const auto& images = backgroundImageExtensions();
    const auto& videos = backgroundVideoExtensions();
    const auto& fonts = captionFontExtensions();
    struct Case {
        std::string path;
        const std::vector<std::string>* list;
        bool expected;
    };
    const std::vector<Case> cases{
        {"/in/photo.jpg", &images, true},   {"/in/photo.PNG", &images, true},
        {"/in/photo.gif", &images, true},   {"/in/photo.jpeg", &images, false},
        {"/in/photo.JPEG", &images, false}, {"/in/photo.Png", &images, false},
        {"/in/photo.tif", &images, false},  {"/in/clip.mov", &videos, true},
        {"/in/clip.M4V", &videos, true},    {"/in/clip.avi", &videos, false},
        {"/in/clip.Mov", &videos, false},   {"/in/face.ttf", &fonts, true},
        {"/in/face.otf", &fonts, true},     {"/in/face.TTF", &fonts, false},
        {"/in/face.OTF", &fonts, false},    {"/in/a.tar.png", &images, true},
        {"/in/png", &images, false},        {".png", &images, false},
        {"/in/x.", &images, false},         {"/in/x.png", nullptr, false},
    };
    const std::vector<std::string> none;
    for (const Case& c : cases) {
        EXPECT_EQ(doesIncludeExtensions(c.path, c.list ? *c.list : none), c.expected) << c.path;
    }
    // A name without a dot under a folder with one: the "extension" holds a
    // slash and matches nothing.
    for (const auto* list : {&images, &videos, &fonts}) {
        EXPECT_FALSE(doesIncludeExtensions("/home/op/footage.png/README", *list));
    }
    EXPECT_FALSE(doesIncludeExtensions("/fonts.ttf/face", fonts));
}

class Drops : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        media = bundle.root() + "/media";
        fs::create_directories(media);
        picture = media + "/picture.png";
        ofPixels pixels;
        pixels.allocate(16, 9, OF_IMAGE_COLOR_ALPHA);
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = 200;
        ASSERT_TRUE(ofSaveImage(pixels, picture));
    }

    // A short clip made by the ffmpeg program; empty when it could not.
    std::string makeVideo(const std::string& name, double seconds) {
        TestClip clip;
        clip.height = 90;
        clip.rate = 30;
        clip.seconds = seconds;
        const std::string path = media + "/" + name;
        return makeTestClip(path, clip) ? path : "";
    }

    std::vector<std::string> logSince(std::size_t from) const {
        return std::vector<std::string>(app->messageLog.begin() + from, app->messageLog.end());
    }

    std::string media;
    std::string picture;
};

TEST_F(Drops, OnlyTheFirstOfSeveralFilesIsUsed) {
    const std::string font = media + "/face.ttf";
    fs::copy_file(QUORLEX_TEST_FONT, font);
    const int points = app->totalOutlinePoints;
    const std::size_t from = app->messageLog.size();

    driver->drop({picture, font, media + "/notes.txt"});
    EXPECT_EQ(logSince(from), std::vector<std::string>{"Drag Info: " + picture});
    EXPECT_TRUE(app->backgroundImage.getPixels().isAllocated());
    EXPECT_EQ(app->totalOutlinePoints, points);
    driver->frame(1);
}

TEST_F(Drops, UnsupportedFileRemovesTheBackgroundAndSaysSo) {
    driver->drop({picture});
    ASSERT_TRUE(app->backgroundImage.getPixels().isAllocated());
    const std::string notes = media + "/notes.txt";
    TempBundle::writeFile(notes, "hello");
    const std::size_t from = app->messageLog.size();

    driver->drop({notes});
    EXPECT_FALSE(app->backgroundImage.getPixels().isAllocated());
    EXPECT_EQ(logSince(from), (std::vector<std::string>{"Drag Info: " + notes, "filetype is not supported"}));

    // An extension differing only in case is not supported either.
    const std::string shouting = media + "/photo.Png";
    fs::copy_file(picture, shouting);
    driver->drop({shouting});
    EXPECT_FALSE(app->backgroundImage.getPixels().isAllocated());
    EXPECT_EQ(app->messageLog.back(), "filetype is not supported");
}

TEST_F(Drops, BrokenImageOrVideoLeavesNoBackground) {
    const std::string brokenImage = media + "/broken.png";
    TempBundle::writeFile(brokenImage, std::string("\x89PNG\r\n\x1a\n garbage", 17));
    driver->drop({picture});
    driver->drop({brokenImage});
    EXPECT_FALSE(app->backgroundImage.getPixels().isAllocated());
    driver->frame(2);

    const std::string clip = makeVideo("clip.mp4", 1.0);
    ASSERT_FALSE(clip.empty()) << "ffmpeg could not make a test clip";
    const std::string bytes = TempBundle::readFile(clip);
    const std::string truncated = media + "/truncated.mp4";
    TempBundle::writeFile(truncated, bytes.substr(0, bytes.size() / 3));
    driver->drop({truncated});
    // The movie opens on the player's thread; the frame that learns it
    // failed unloads it.
    for (int i = 0; i < 3000 && app->backgroundVideo.isLoaded(); ++i) driver->frame(1);
    EXPECT_FALSE(app->backgroundVideo.isLoaded());
    driver->frame(2);
    EXPECT_EQ(app->messageLog.back(), "Drag Info: " + truncated);
}

TEST_F(Drops, VideoPlaysOnPastItsEnd) {
    const double seconds = 0.4;
    const std::string clip = makeVideo("loop.mov", seconds);
    ASSERT_FALSE(clip.empty()) << "ffmpeg could not make a test clip";
    driver->drop({picture});
    driver->drop({clip});
    EXPECT_FALSE(app->backgroundImage.getPixels().isAllocated());
    ASSERT_TRUE(app->backgroundVideo.isLoaded());

    // Run frames through three plays of the clip; a player that stops at its
    // end would bring in no frame after the first.
    const auto start = std::chrono::steady_clock::now();
    bool newFrameInThirdPlay = false;
    for (;;) {
        driver->frame(1);
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (elapsed > 2.2 * seconds && app->backgroundVideo.isFrameNew()) newFrameInThirdPlay = true;
        if (elapsed > 3.0 * seconds && newFrameInThirdPlay) break;
        if (elapsed > 30.0) break;  // never hang the suite
    }
    EXPECT_TRUE(newFrameInThirdPlay);
    EXPECT_TRUE(app->backgroundVideo.isLoaded());

    driver->keyPress('d');
    EXPECT_FALSE(app->backgroundVideo.isLoaded());
}

// Opaque pixels of the caption layer right of the caption origin, beyond
// the reach of the logo blobs, where the name and the affiliation are drawn.
std::size_t inkInCaption(const ofPixels& layer, int x0, int y0) {
    std::size_t count = 0;
    for (int y = y0 - 80; y < y0 + 200; ++y) {
        for (int x = x0 + 200; x < x0 + 900; ++x) {
            if (layer[(std::size_t(y) * 1920 + std::size_t(x)) * 4 + 3] != 0) ++count;
        }
    }
    return count;
}

TEST_F(Drops, FontThatFailsLeavesNoTextUntilOneLoads) {
    app->positionSlider = ofVec2f(300, 400);
    app->animationPhase = 3;  // Show: the name drawn filled
    driver->frame(2);
    const std::size_t withFont = inkInCaption(readLayer(), 300, 400);
    ASSERT_GT(withFont, 0u);

    const std::string broken = media + "/broken.ttf";
    TempBundle::writeFile(broken, "not a font at all");
    driver->drop({broken});
    EXPECT_FALSE(app->nameFont.isLoaded());
    EXPECT_FALSE(app->affiliationFont.isLoaded());
    EXPECT_EQ(app->totalOutlinePoints, 0);
    EXPECT_TRUE(app->namePaths.empty());
    app->animationPhase = 3;
    driver->frame(2);
    EXPECT_EQ(inkInCaption(readLayer(), 300, 400), 0u);

    const std::string good = media + "/Good Face.otf";
    fs::copy_file(QUORLEX_TEST_FONT, good);
    driver->drop({good});
    EXPECT_TRUE(app->nameFont.isLoaded());
    EXPECT_GT(app->totalOutlinePoints, 0);
    EXPECT_EQ(app->nameString, "Orvek Manstrel");
    app->animationPhase = 3;
    driver->frame(2);
    EXPECT_GT(inkInCaption(readLayer(), 300, 400), 0u);
}

}  // namespace
