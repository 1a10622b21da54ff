#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>

#include "DropTypes.h"
#include "AppFixture.h"
#include "PollUntil.h"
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

    // A dropped picture is decoded on a thread of its own and arrives in a
    // later frame: runs frames until it has arrived or was refused, and
    // answers whether it is there.
    bool pictureArrives() {
        pollUntil(
            [&] {
                driver->frame(1);
                return !app->backgroundImage.isLoading();
            },
            std::chrono::seconds(60), std::chrono::milliseconds(1));
        return app->backgroundImage.getPixels().isAllocated();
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
    EXPECT_TRUE(pictureArrives());
    EXPECT_EQ(logSince(from), std::vector<std::string>{"Drag Info: " + picture});
    EXPECT_EQ(app->totalOutlinePoints, points);
    driver->frame(1);
}

TEST_F(Drops, UnsupportedFileRemovesTheBackgroundAndSaysSo) {
    driver->drop({picture});
    ASSERT_TRUE(pictureArrives());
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
    EXPECT_FALSE(pictureArrives());
    driver->frame(2);

    const std::string clip = makeVideo("clip.mp4", 1.0);
    ASSERT_FALSE(clip.empty()) << "ffmpeg could not make a test clip";
    const std::string bytes = TempBundle::readFile(clip);
    const std::string truncated = media + "/truncated.mp4";
    TempBundle::writeFile(truncated, bytes.substr(0, bytes.size() / 3));
    const std::size_t from = app->messageLog.size();
    driver->drop({truncated});
    // The movie opens on the player's thread; the frame that learns it
    // failed unloads it.
    for (int i = 0; i < 3000 && app->backgroundVideo.isLoaded(); ++i) driver->frame(1);
    EXPECT_FALSE(app->backgroundVideo.isLoaded());
    driver->frame(2);
    const std::vector<std::string> lines = logSince(from);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Drag Info: " + truncated);
    EXPECT_EQ(lines[1].rfind("couldn't load movie " + truncated + ": ", 0), 0u) << lines[1];
}

// A picture still on its way when something else comes is given up, and
// never shows later: another drop takes its place, and the keys that remove
// the background remove it. A render leaves the background alone, so the
// picture arrives while the render runs.
TEST_F(Drops, PictureOnItsWayGivesWayToWhatComesAfterIt) {
    const std::string blue = media + "/blue.png";
    {
        ofPixels pixels;
        pixels.allocate(8, 8, OF_IMAGE_COLOR_ALPHA);
        for (std::size_t i = 0; i < pixels.size(); i += 4) pixels[i + 2] = pixels[i + 3] = 255;
        ASSERT_TRUE(ofSaveImage(pixels, blue));
    }
    const std::string font = media + "/face.ttf";
    fs::copy_file(QUORLEX_TEST_FONT, font);
    struct Row {
        const char* after;
        std::function<void()> act;
        const std::string* shown;  // the picture that arrives; nullptr: none
    };
    const std::vector<Row> rows{
        {"nothing", [] {}, &picture},
        {"a second picture", [&] { driver->drop({blue}); }, &blue},
        {"a font", [&] { driver->drop({font}); }, nullptr},
        {"d", [&] { driver->keyPress('d'); }, nullptr},
        {"Backspace", [&] { driver->keyPress(127); }, nullptr},
        {"a render", [&] {
             nextSaveResult = chosen(bundle.root() + "/render", "take.png");
             driver->keyPress('r');
         }, &picture},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.after);
        driver->drop({picture});
        ASSERT_TRUE(app->backgroundImage.isLoading());
        row.act();
        EXPECT_EQ(pictureArrives(), row.shown != nullptr);
        if (row.shown) {
            ofPixels expected;
            ASSERT_TRUE(ofLoadImage(expected, *row.shown));
            const ofPixels& shown = app->backgroundImage.getPixels();
            EXPECT_TRUE(shown.getWidth() == expected.getWidth() &&
                        std::equal(shown.getData(), shown.getData() + shown.size(), expected.getData()));
        }
    }
}

// The operator looks at the window, not at the terminal: a file the loaders
// refuse gets their reason on screen, right after its "Drag Info: " line,
// and so does a picture scaled down to fit.
TEST_F(Drops, RefusedFilesAreExplainedOnScreen) {
    // A PNG header claiming 30000 x 30000 pixels and nothing behind it.
    const unsigned char liarBytes[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
        0x00, 0x75, 0x30, 0x00, 0x00, 0x75, 0x30, 0x08, 0x06, 0x00, 0x00, 0x00, 0x66, 0x27, 0xf8, 0xba, 0x00,
        0x00, 0x00, 0x0b, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x60, 0x80, 0x00, 0x00, 0x00, 0x08, 0x00,
        0x01, 0xb7, 0x58, 0x73, 0x95, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    const std::string liar = media + "/liar.png";
    TempBundle::writeFile(liar, std::string(reinterpret_cast<const char*>(liarBytes), sizeof liarBytes));
    const std::string notVideo = media + "/notes.mp4";
    TempBundle::writeFile(notVideo, "hello");
    const std::string notFont = media + "/notes.ttf";
    TempBundle::writeFile(notFont, "hello");
    // A named pipe that nobody writes to, as itself and behind a link: the
    // drop is refused before anything waits for a writer.
    const std::string pipe = media + "/pipe.mp4";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string pipeLink = media + "/link.mov";
    fs::create_symlink(pipe, pipeLink);
    const std::string wide = media + "/wide.png";
    const int maxTexture = ofGetMaxTextureSize();
    {
        ofPixels pixels;
        pixels.allocate(maxTexture + 600, 4, OF_IMAGE_COLOR);
        ASSERT_TRUE(ofSaveImage(pixels, wide));
    }
    struct Case {
        std::string path;
        std::string reason;
        bool atOnce;  // said by the drop itself, not by a later frame
    };
    const std::vector<Case> cases{
        {liar, "loadImage(): couldn't load image from \"" + liar +
                   "\": it is 30000 x 30000 pixels, more than the 16384 x 16384 that can be loaded", false},
        {notVideo, "couldn't load movie " + notVideo + ": ", false},
        {pipe, "couldn't load movie " + pipe + ": it is a named pipe, not a regular file", true},
        {pipeLink, "couldn't load movie " + pipeLink + ": it is a named pipe, not a regular file", true},
        // Both caption fonts refuse it; the screen says so once.
        {notFont, "load(): couldn't create a font from \"" + notFont + "\"", true},
        {wide, "loadImage(): \"" + wide + "\" is " + std::to_string(maxTexture + 600) +
                   " x 4 pixels, scaled down to " + std::to_string(maxTexture) + " x 3 to fit", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::size_t from = app->messageLog.size();
        driver->drop({c.path});
        if (c.atOnce) {
            EXPECT_EQ(logSince(from).size(), 2u);
        }
        // A picture is decoded and a movie opened on a thread of their own;
        // a later frame learns why not.
        for (int i = 0; i < 3000 && logSince(from).size() < 2; ++i) driver->frame(1);
        const std::vector<std::string> lines = logSince(from);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], "Drag Info: " + c.path);
        EXPECT_EQ(lines[1].rfind(c.reason, 0), 0u) << lines[1];
    }
    // A file that loads adds nothing but its "Drag Info: " line.
    const std::size_t from = app->messageLog.size();
    driver->drop({picture});
    EXPECT_TRUE(pictureArrives());
    EXPECT_EQ(logSince(from), std::vector<std::string>{"Drag Info: " + picture});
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

// The affiliation is drawn with the dropped font too, so its letters are
// checked against it as the name's are.
TEST_F(Drops, FontDropNamesTheLettersItLacksInNameAndAffiliation) {
    app->setName("Li \xE7\x8E\x8B");
    app->setAffiliation("Studio\n\xE5\xB0\x8F");
    const std::string font = media + "/face.ttf";
    fs::copy_file(QUORLEX_TEST_FONT, font);
    const std::size_t from = app->messageLog.size();

    driver->drop({font});
    EXPECT_EQ(logSince(from), (std::vector<std::string>{"Drag Info: " + font,
                                                         "font has no glyph for \"\xE7\x8E\x8B\" (U+738B)",
                                                         "font has no glyph for \"\xE5\xB0\x8F\" (U+5C0F)"}));
}

}  // namespace
