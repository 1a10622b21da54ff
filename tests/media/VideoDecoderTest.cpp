#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "LogCapture.h"
#include "TempBundle.h"
#include "PollUntil.h"
#include "TestClip.h"
#include "ofVideoDecodeThread.h"
#include "ofVideoDecoder.h"
#include "ofVideoPlayer.h"

namespace fs = std::filesystem;

namespace {

// Short movies made once for the whole suite with the ffmpeg program: by
// default 1 s of 160 x 120 at 25 frames a second, so 25 pictures 0.04 s apart.
class VideoFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<TempBundle>(false);
        // Listed here and made together below.
        std::vector<std::pair<std::string, TestClip>> clips;
        const auto make = [&clips](const std::string& name, const TestClip& clip) {
            clips.emplace_back(file(name), clip);
        };
        make("h264.mp4", TestClip());
        make("h264.mov", TestClip());
        TestClip mpeg4;
        mpeg4.encoding = "-c:v mpeg4 -f mp4";
        make("mpeg4.m4v", mpeg4);
        // 2 s with a key frame every 5 pictures, so its first half decodes.
        TestClip faststart;
        faststart.seconds = 2;
        faststart.encoding = "-c:v libx264 -g 5 -pix_fmt yuv420p -movflags +faststart";
        make("faststart.mp4", faststart);
        // Pure red, to check the channel order and colour conversion.
        TestClip red;
        red.source = "color=c=0xFF0000";
        red.width = 64;
        red.height = 48;
        red.seconds = 0.2;
        make("red.mp4", red);
        // One picture more than the largest a video may have (9000 x 4000),
        // a few bytes of PNG in a QuickTime file.
        TestClip huge;
        huge.source = "color=c=0x0000FF";
        huge.width = 9000;
        huge.height = 4000;
        huge.seconds = 0.04;
        huge.encoding = "-c:v png -pix_fmt rgb24";
        make("huge.mov", huge);
        const std::vector<std::string> failed = makeTestClips(clips);
        ASSERT_TRUE(failed.empty()) << "not made: " << failed.front();
        cut("h264.mp4", "cut.mp4");              // index at the end: lost
        cut("faststart.mp4", "cut-faststart.mp4");  // index first: half the pictures left
    }
    static void TearDownTestSuite() { dir_.reset(); }

    static std::string file(const std::string& name) { return dir_->root() + "/" + name; }

    static void cut(const std::string& from, const std::string& to) {
        std::string bytes = TempBundle::readFile(file(from));
        TempBundle::writeFile(file(to), bytes.substr(0, bytes.size() / 2));
    }

    static std::unique_ptr<TempBundle> dir_;
};
std::unique_ptr<TempBundle> VideoFiles::dir_;

template <typename Pred>
bool waitFor(Pred pred) {
    return pollUntil(pred, std::chrono::milliseconds(5000), std::chrono::milliseconds(5));
}

}  // namespace

TEST_F(VideoFiles, DecodesEveryPictureOfEachContainerAndRewinds) {
    for (const char* name : {"h264.mp4", "h264.mov", "mpeg4.m4v"}) {
        SCOPED_TRACE(name);
        ofVideoDecoder decoder;
        ASSERT_TRUE(decoder.open(file(name))) << decoder.error();
        EXPECT_EQ(decoder.getWidth(), 160);
        EXPECT_EQ(decoder.getHeight(), 120);
        EXPECT_NEAR(decoder.getFrameDuration(), 0.04, 1e-6);

        ofVideoFrame frame, first;
        int count = 0;
        double lastPts = -1;
        while (decoder.readFrame(frame)) {
            if (count == 0) first = frame;
            EXPECT_NEAR(frame.pts, count * 0.04, 1e-3);
            EXPECT_GT(frame.pts, lastPts);
            lastPts = frame.pts;
            ++count;
        }
        EXPECT_EQ(count, 25);
        EXPECT_EQ(frame.width, 160);
        EXPECT_EQ(frame.stride, 160 * 4);
        EXPECT_GE(frame.rgba.size(), 160u * 120u * 4u);

        ASSERT_TRUE(decoder.rewind());
        ASSERT_TRUE(decoder.readFrame(frame));
        EXPECT_NEAR(frame.pts, 0.0, 1e-9);
        EXPECT_EQ(frame.rgba, first.rgba);  // the same first picture again
    }
}

TEST_F(VideoFiles, PicturesAreRgbaTopRowFirst) {
    ofVideoDecoder decoder;
    ASSERT_TRUE(decoder.open(file("red.mp4")));
    ofVideoFrame frame;
    ASSERT_TRUE(decoder.readFrame(frame));
    ASSERT_EQ(frame.stride, 64 * 4);
    ASSERT_GE(frame.rgba.size(), 64u * 48u * 4u);
    const std::size_t last = 47u * 256u + 63u * 4u;
    for (std::size_t at : {std::size_t(0), last / 2 / 4 * 4, last}) {
        EXPECT_NEAR(frame.rgba[at + 0], 255, 6);
        EXPECT_NEAR(frame.rgba[at + 1], 0, 6);
        EXPECT_NEAR(frame.rgba[at + 2], 0, 6);
        EXPECT_EQ(frame.rgba[at + 3], 255);
    }
}

// The decoding thread runs against a clock the test moves by hand, so which
// picture is due is exact: 1.5 s into a 1 s loop is the picture at 0.48 s of
// the second pass.
TEST_F(VideoFiles, DecodingThreadLoopsOnTheClockAndStopsWithoutLoop) {
    for (bool looping : {true, false}) {
        SCOPED_TRACE(looping ? "looping" : "once");
        auto decoder = std::make_unique<ofVideoDecoder>();
        ASSERT_TRUE(decoder->open(file("h264.mp4")));
        ofVideoFrame first;
        ASSERT_TRUE(decoder->readFrame(first));
        // Owned by the clock function: the thread may outlive this scope.
        auto now = std::make_shared<std::atomic<double>>(0.0);
        std::atomic<double>& clock = *now;
        ofVideoDecodeThread thread(std::move(decoder), std::move(first), [now] { return now->load(); }, looping);

        ofVideoFrame shown;
        ASSERT_TRUE(thread.takeDueFrame(0.0, shown));
        EXPECT_EQ(shown.time, 0.0);
        EXPECT_FALSE(thread.takeDueFrame(0.0, shown));  // nothing newer is due yet

        clock = 0.5;
        ASSERT_TRUE(waitFor([&] { return thread.takeDueFrame(0.5, shown) && shown.time > 0.47; }));
        EXPECT_NEAR(shown.pts, 0.48, 1e-3);

        clock = 1.5;
        if (looping) {
            ASSERT_TRUE(waitFor([&] { return thread.takeDueFrame(1.5, shown) && shown.time > 1.47; }));
            EXPECT_NEAR(shown.time, 1.48, 1e-3);
            EXPECT_NEAR(shown.pts, 0.48, 1e-3);  // wrapped to the start
            EXPECT_FALSE(thread.ended());
            // Passes missed entirely (a long stall) are skipped, not decoded.
            clock = 100.5;
            ASSERT_TRUE(waitFor([&] { return thread.takeDueFrame(100.5, shown) && shown.time > 100.47; }));
            EXPECT_NEAR(shown.pts, 0.48, 1e-3);
        } else {
            ASSERT_TRUE(waitFor([&] {
                thread.takeDueFrame(1.5, shown);
                return thread.ended();
            }));
            EXPECT_NEAR(shown.pts, 0.96, 1e-3);  // the last picture stays
            EXPECT_FALSE(thread.takeDueFrame(100.0, shown));
            thread.setLooping(true);  // switching the loop on later carries on
            clock = 2.1;
            ASSERT_TRUE(waitFor([&] { return thread.takeDueFrame(2.1, shown) && shown.time > 2.07; }));
            EXPECT_NEAR(shown.pts, 0.08, 1e-3);
        }
    }
}

TEST_F(VideoFiles, PlayerLoadsReportsSizeAndCloses) {
    LogCapture log;
    for (const char* name : {"h264.mp4", "h264.mov", "mpeg4.m4v"}) {
        SCOPED_TRACE(name);
        ofVideoPlayer player;
        EXPECT_FALSE(player.isLoaded());
        ASSERT_TRUE(player.load(file(name)));
        player.setLoopType(OF_LOOP_NORMAL);
        player.play();
        EXPECT_TRUE(player.isLoaded());
        // The size is known once the player's thread has the movie open.
        ASSERT_TRUE(waitFor([&] { return player.getWidth() > 0; }));
        EXPECT_EQ(player.getWidth(), 160.f);
        EXPECT_EQ(player.getHeight(), 120.f);
        player.closeMovie();
        EXPECT_FALSE(player.isLoaded());
        ASSERT_TRUE(player.load(file(name)));  // loads again after closing
        player.close();
        EXPECT_FALSE(player.isLoaded());
    }
    EXPECT_TRUE(log.lines().empty());
}

// The open runs on the player's thread; the update that learns it failed
// says why, once, and unloads the player. What is not a regular file (a
// named pipe with no writer, or a link to one) is refused by the load
// itself, before anything is opened, and by the decoder that is handed it
// all the same (the file may change between the two): nothing waits for a
// writer, and closing returns while there is none.
TEST_F(VideoFiles, UnreadableFilesFailWithAnErrorAndNoCrash) {
    TempBundle::writeFile(file("notes.mov"), "this is not a movie");
    ASSERT_EQ(mkfifo(file("pipe.mp4").c_str(), 0600), 0);
    fs::create_symlink(file("pipe.mp4"), file("pipe-link.MP4"));
    fs::create_directory(file("folder.mov"));
    // A concatenation script that would have the pipe opened by its name.
    TempBundle::writeFile(file("script.mp4"), "ffconcat version 1.0\nfile pipe.mp4\n");
    struct Case {
        const char* name;
        const char* why;
        bool refusedByLoad;
    };
    const Case cases[] = {
        {"missing.mp4", "cannot open", false},
        {"notes.mov", "cannot open", false},
        {"cut.mp4", "cannot open", false},
        {"huge.mov", "its pictures are 9000 x 4000 pixels, more than the 35651584 (8192 x 4352) a video may have", false},
        {"pipe.mp4", "it is a named pipe, not a regular file", true},
        {"pipe-link.MP4", "it is a named pipe, not a regular file", true},
        {"folder.mov", "it is a folder, not a regular file", true},
        {"script.mp4", "cannot open", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        ofVideoPlayer player;
        EXPECT_EQ(player.load(file(c.name)), !c.refusedByLoad);
        EXPECT_EQ(log.lines().size(), c.refusedByLoad ? 1u : 0u);
        player.play();
        ASSERT_TRUE(waitFor([&] {
            player.update();
            return !player.isLoaded();
        }));
        player.update();
        player.closeMovie();
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, OF_LOG_ERROR);
        EXPECT_EQ(log.lines()[0].module, "ofVideoPlayer");
        EXPECT_EQ(log.lines()[0].message.rfind("couldn't load movie " + file(c.name) + ": ", 0), 0u)
            << log.lines()[0].message;
        EXPECT_NE(log.lines()[0].message.find(c.why), std::string::npos) << log.lines()[0].message;

        ofVideoDecoder decoder;
        EXPECT_FALSE(decoder.open(file(c.name)));
        EXPECT_NE(decoder.error().find(c.why), std::string::npos) << decoder.error();
        ofVideoDecodeThread thread(file(c.name), 0, [] { return 0.0; }, true);
        ASSERT_TRUE(waitFor([&] { return thread.state() == ofVideoDecodeThread::State::Failed; }));
        EXPECT_NE(thread.error().find(c.why), std::string::npos) << thread.error();
    }
    // A player that failed can still load a good movie.
    ofVideoPlayer player;
    player.load(file("missing.mp4"));
    ASSERT_TRUE(waitFor([&] {
        player.update();
        return !player.isLoaded();
    }));
    EXPECT_TRUE(player.load(file("h264.mp4")));
    EXPECT_TRUE(waitFor([&] { return player.getWidth() == 160.f; }));
}

// A picture beyond the limit is refused from the header, before any of it
// is decoded; pictures wider or taller than the texture limit come out
// scaled to fit, keeping their shape.
TEST_F(VideoFiles, PictureSizesAreHeldToTheLimits) {
    ofVideoDecoder huge;
    EXPECT_FALSE(huge.open(file("huge.mov")));
    EXPECT_EQ(huge.error(), "its pictures are 9000 x 4000 pixels, more than the 35651584 (8192 x 4352) a video may have");
    EXPECT_FALSE(huge.isOpen());

    ofVideoDecoder scaled;
    ASSERT_TRUE(scaled.open(file("h264.mp4"), 64)) << scaled.error();
    EXPECT_EQ(scaled.getWidth(), 160);  // the movie's own size
    ofVideoFrame frame;
    ASSERT_TRUE(scaled.readFrame(frame));
    EXPECT_EQ(frame.width, 64);
    EXPECT_EQ(frame.height, 48);
    EXPECT_EQ(frame.stride, 64 * 4);

    struct Fit {
        int width, height, maxSide, fitWidth, fitHeight;
    };
    const Fit fits[] = {
        {160, 120, 0, 160, 120},          {160, 120, 160, 160, 120}, {16400, 64, 16384, 16384, 63},
        {64, 16400, 16384, 63, 16384},    {20000, 1, 16384, 16384, 1}, {3000, 2000, 1500, 1500, 1000},
    };
    for (const Fit& f : fits) {
        int w = f.width, h = f.height;
        ofVideoDecoder::fitToSide(w, h, f.maxSide);
        EXPECT_EQ(w, f.fitWidth) << f.width << " x " << f.height << " to " << f.maxSide;
        EXPECT_EQ(h, f.fitHeight) << f.width << " x " << f.height << " to " << f.maxSide;
    }
}

// A thread held where no request to stop reaches it (a file system that
// does not answer, here its clock) is not waited for: closing returns, and
// the thread ends on its own once let go, giving up all it used.
TEST_F(VideoFiles, ClosingNeverWaitsForAHeldThread) {
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool entered = false;
        bool open = false;
    };
    auto gate = std::make_shared<Gate>();
    auto thread = std::make_unique<ofVideoDecodeThread>(
        file("h264.mp4"), 0,
        [gate] {
            std::unique_lock<std::mutex> lock(gate->mutex);
            gate->entered = true;
            gate->changed.notify_all();
            gate->changed.wait(lock, [&] { return gate->open; });
            return 0.0;
        },
        true);
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard<std::mutex> lock(gate->mutex);
        return gate->entered;
    }));
    thread.reset();  // the thread is still inside the clock
    {
        std::lock_guard<std::mutex> lock(gate->mutex);
        gate->open = true;
    }
    gate->changed.notify_all();
    EXPECT_TRUE(waitFor([&] { return gate.use_count() == 1; }));
}

// A file cut in half after its index still plays the pictures it holds,
// and loops over them.
TEST_F(VideoFiles, TruncatedMoviePlaysWhatItHoldsAndLoops) {
    auto decoder = std::make_unique<ofVideoDecoder>();
    ASSERT_TRUE(decoder->open(file("cut-faststart.mp4"))) << decoder->error();
    ofVideoFrame frame;
    int count = 0;
    while (decoder->readFrame(frame)) ++count;
    EXPECT_GT(count, 0);
    EXPECT_LT(count, 50);
    const double lastPts = frame.pts;

    ASSERT_TRUE(decoder->rewind());
    ofVideoFrame first;
    ASSERT_TRUE(decoder->readFrame(first));
    std::atomic<double> clock{0.0};
    ofVideoDecodeThread thread(std::move(decoder), std::move(first), [&] { return clock.load(); }, true);
    const double pass = lastPts + 0.04;
    clock = pass + 0.01;
    ofVideoFrame shown;
    ASSERT_TRUE(waitFor([&] { return thread.takeDueFrame(clock, shown) && shown.time >= pass; }));
    EXPECT_NEAR(shown.pts, 0.0, 1e-3);
}

// The scaler writes whole vector blocks, past the last pixel of rows whose
// width is not a multiple of its block (portrait phone video, 1918 wide, tiny
// clips). Everything it writes must land inside the frame's rows; the spare
// room after them is filled with a guard pattern that must survive.
TEST(VideoConversion, EverySizeAndPixelFormatStaysInsideItsRows) {
    TempBundle dir(false);
    struct Clip {
        int width, height;
        const char* pixelFormat;
        const char* codec;  // odd sizes cannot be 4:2:0 in H.264
    };
    const Clip clips[] = {
        {1080, 1920, "yuv420p", "libx264"},     {1918, 1080, "yuv420p", "libx264"},
        {1366, 768, "yuv420p", "libx264"},      {40, 24, "yuv420p", "libx264"},
        {2, 2, "yuv420p", "libx264"},           {1921, 1081, "yuv444p", "libx264"},
        {1921, 1081, "yuv420p", "ffv1"},        {1080, 1920, "yuv444p", "libx264"},
        {1918, 1080, "yuv420p10le", "libx264"}, {40, 24, "yuv444p10le", "libx264"},
        {58, 30, "yuv422p", "libx264"},
    };
    const auto sizeOf = [](const Clip& clip) {
        return std::to_string(clip.width) + "x" + std::to_string(clip.height);
    };
    // All made together first, then each checked.
    std::vector<std::pair<std::string, TestClip>> movies;
    for (const Clip& clip : clips) {
        TestClip made;
        made.width = clip.width;
        made.height = clip.height;
        made.seconds = 0.04;
        made.encoding = std::string("-preset ultrafast -c:v ") + clip.codec + " -pix_fmt " + clip.pixelFormat;
        movies.emplace_back(dir.root() + "/" + sizeOf(clip) + "-" + clip.pixelFormat + "-" + clip.codec + ".mkv", made);
    }
    const std::vector<std::string> failed = makeTestClips(movies);
    ASSERT_TRUE(failed.empty()) << "not made: " << failed.front();

    for (std::size_t k = 0; k < movies.size(); ++k) {
        const Clip& clip = clips[k];
        const std::string& path = movies[k].first;
        SCOPED_TRACE(sizeOf(clip) + " " + clip.pixelFormat + " " + clip.codec);

        ofVideoDecoder decoder;
        ASSERT_TRUE(decoder.open(path)) << decoder.error();
        ofVideoFrame frame;
        ASSERT_TRUE(decoder.readFrame(frame)) << decoder.error();
        ASSERT_EQ(frame.width, clip.width);
        ASSERT_EQ(frame.height, clip.height);
        ASSERT_GE(frame.stride, clip.width * 4);
        EXPECT_EQ(frame.stride % 64, 0);
        const std::size_t rows = static_cast<std::size_t>(frame.stride) * clip.height;
        ASSERT_GT(frame.rgba.size(), rows);

        std::fill(frame.rgba.begin() + static_cast<std::ptrdiff_t>(rows), frame.rgba.end(), std::uint8_t{0xA5});
        const std::uint8_t* before = frame.rgba.data();
        decoder.convertCurrent(frame);
        ASSERT_EQ(frame.rgba.data(), before) << "the buffer was reallocated; the guard proves nothing";
        for (std::size_t i = rows; i < frame.rgba.size(); ++i) {
            ASSERT_EQ(frame.rgba[i], 0xA5) << "written " << (i - rows) << " bytes past the last row";
        }
        // The last pixel of the last row is a real, opaque picture pixel.
        EXPECT_EQ(frame.rgba[rows - frame.stride + (clip.width - 1) * 4 + 3], 255);
        // None of these formats carries alpha, so no scan is needed.
        EXPECT_TRUE(frame.opaque);
    }
}

// A movie with an alpha channel is not taken as opaque unseen: its pictures
// are scanned and blended like any other image with transparency.
TEST(VideoConversion, PicturesWithAlphaAreNotMarkedOpaque) {
    TempBundle dir(false);
    const std::string path = dir.root() + "/alpha.mkv";
    TestClip withAlpha;
    withAlpha.width = 32;
    withAlpha.height = 16;
    withAlpha.seconds = 0.04;
    withAlpha.encoding = "-vf format=rgba,colorchannelmixer=aa=0.5,format=yuva420p -c:v ffv1";
    ASSERT_TRUE(makeTestClip(path, withAlpha)) << path;
    ofVideoDecoder decoder;
    ASSERT_TRUE(decoder.open(path)) << decoder.error();
    ofVideoFrame frame;
    ASSERT_TRUE(decoder.readFrame(frame)) << decoder.error();
    EXPECT_FALSE(frame.opaque);
    EXPECT_NEAR(frame.rgba[3], 128, 2);
}
