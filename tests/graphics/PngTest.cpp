#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "DecodePng.h"
#include "InflatePng.h"
#include "LibpngReference.h"
#include "LogCapture.h"
#include "NoiseFrame.h"
#include "TempBundle.h"
#include "ofFileUtils.h"
#include "ofImage.h"
#include "ofPngWriter.h"

namespace {

// A caption-like frame: transparent rows around bands of text-like noise,
// soft edges and solid runs.
ofPixels captionLikeFrame(std::size_t w, std::size_t h, unsigned seed) {
    ofPixels px;
    px.allocate(w, h, OF_IMAGE_COLOR_ALPHA);
    std::mt19937 rng(seed);
    for (std::size_t y = h / 5; y < h / 2; ++y) {
        if (y % 17 == 0) continue;  // a transparent row inside the band
        for (std::size_t x = 10; x < w / 2; ++x) {
            unsigned char* p = px.getData() + (y * w + x) * 4;
            if ((x / 5 + y / 3) % 4 == 0) {
                p[0] = 240; p[1] = 200; p[2] = 40; p[3] = 255;
            } else if (rng() % 9 == 0) {
                p[0] = rng() & 255; p[1] = rng() & 255; p[2] = rng() & 255; p[3] = rng() & 255;
            }
        }
    }
    px.getData()[(h - 1) * w * 4 + 3] = 7;  // last row holds one pixel
    return px;
}

// Single content rows between transparent gaps of 1, 2, 3, ... rows, so the
// runs of zeros end on every remainder of the longest match.
ofPixels gappedRows(std::size_t w, std::size_t h) {
    ofPixels px;
    px.allocate(w, h, OF_IMAGE_COLOR_ALPHA);
    std::size_t gap = 1;
    for (std::size_t y = 0; y < h; y += ++gap) {
        for (std::size_t x = 0; x < w; x += 3) px.getData()[(y * w + x) * 4 + (y % 4)] = static_cast<unsigned char>(y + 1);
    }
    return px;
}

// One byte a row, non-zero where the row is all zeros.
std::vector<unsigned char> emptyRowMap(const ofPixels& px) {
    const std::size_t rowBytes = px.getWidth() * px.getNumChannels();
    std::vector<unsigned char> map(px.getHeight());
    for (std::size_t y = 0; y < map.size(); ++y) {
        const unsigned char* row = px.getData() + y * rowBytes;
        map[y] = std::all_of(row, row + rowBytes, [](unsigned char v) { return v == 0; });
    }
    return map;
}

// The frame with stale bytes in its transparent rows, as a reused buffer
// holds them when the copy skips those rows.
ofPixels withStaleEmptyRows(const ofPixels& px, const std::vector<unsigned char>& map) {
    ofPixels stale = px;
    const std::size_t rowBytes = px.getWidth() * px.getNumChannels();
    for (std::size_t y = 0; y < map.size(); ++y) {
        if (map[y]) std::fill_n(stale.getData() + y * rowBytes, rowBytes, static_cast<unsigned char>(0xa5 ^ y));
    }
    return stale;
}

// An image whose rows are made as `rows` says, one letter a row: '.'
// transparent, 'n' noise (libdeflate stores it verbatim), 'c' solid runs with
// a little noise, 's' a single pixel.
ofPixels rowsOf(std::size_t w, std::size_t channels, const std::string& rows, unsigned seed) {
    ofPixels px;
    px.allocate(w, rows.size(), channels == 1 ? OF_IMAGE_GRAYSCALE : channels == 3 ? OF_IMAGE_COLOR : OF_IMAGE_COLOR_ALPHA);
    std::mt19937 rng(seed);
    const std::size_t rowBytes = w * channels;
    for (std::size_t y = 0; y < rows.size(); ++y) {
        unsigned char* row = px.getData() + y * rowBytes;
        switch (rows[y]) {
            case 'n':
                for (std::size_t i = 0; i < rowBytes; ++i) row[i] = static_cast<unsigned char>(rng());
                break;
            case 'c':
                for (std::size_t i = 0; i < rowBytes; ++i) {
                    row[i] = (i / channels / 7) % 3 == 0 ? 0 : static_cast<unsigned char>(90 + (i % channels) * 40);
                    if (rng() % 23 == 0) row[i] = static_cast<unsigned char>(rng());
                }
                break;
            case 's': row[(rng() % w) * channels + channels - 1] = static_cast<unsigned char>(1 + rng() % 255); break;
            default: break;
        }
    }
    return px;
}

}  // namespace

// The writer hands rows with content to libdeflate and splices its output in
// at whatever bit the stream has reached after transparent rows or earlier
// bands; blocks libdeflate stores verbatim must survive the splice at every
// bit position. Each file is read by libpng and, apart, inflated by zlib
// with its Adler-32 checked.
TEST(Png, EveryShapeDecodesInLibpngAndInZlib) {
    struct Case {
        std::string name;
        ofPixels pixels;
    };
    std::vector<Case> cases;
    {
        // The smallest file that came out corrupt: a transparent row, then a
        // row libdeflate stores.
        ofPixels smallest;
        smallest.allocate(2, 2, OF_IMAGE_COLOR_ALPHA);
        const unsigned char row1[8] = {0x1c, 0x2e, 0x2b, 0xb8, 0x56, 0x9d, 0x80, 0x6c};
        std::copy(row1, row1 + 8, smallest.getData() + 8);
        cases.push_back({"2x2, transparent row then content", smallest});
    }
    for (std::size_t gap = 1; gap <= 8; ++gap) {
        for (std::size_t w : {97u, 300u}) {
            cases.push_back({std::to_string(gap) + " transparent rows then noise, width " + std::to_string(w),
                             rowsOf(w, 4, std::string(gap, '.') + "nnn", unsigned(gap * w))});
        }
    }
    const struct {
        const char* name;
        std::size_t width, channels;
        const char* rows;
    } shapes[] = {
        {"noise from the first row", 300, 4, "nnnn"},
        {"bands between transparent rows", 500, 4, "n.n..nn.c.n...s.n"},
        {"caption rows, then noise", 640, 4, "..cc.ccn.c"},
        {"grey noise after a gap", 333, 1, ".n.n..n"},
        {"rgb noise after a gap", 301, 3, "..n.nc"},
        {"1 pixel wide", 1, 4, "..n.n.nn..c.n.s"},
        {"1 pixel wide, grey", 1, 1, "n.n..nnn.n"},
        {"1 pixel wide, one row", 1, 4, "n"},
        {"1 pixel tall", 4000, 4, "n"},
        {"width 8191", 8191, 4, ".n.cn"},
        {"width 8192", 8192, 4, ".n.cn"},
        {"width 8193", 8193, 4, ".n.cn"},
        {"width 8192, rgb", 8192, 3, "n..n"},
        {"width 16383", 16383, 4, ".n.cn"},
        {"width 16384", 16384, 4, ".n.cn"},
        {"width 16385", 16385, 4, ".n.cn"},
        {"width 16384, grey", 16384, 1, "..n.nn"},
    };
    for (const auto& s : shapes) cases.push_back({s.name, rowsOf(s.width, s.channels, s.rows, unsigned(s.width))});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ofPixels& px = c.pixels;
        std::vector<unsigned char> png;
        ASSERT_TRUE(ofEncodePng(px.getData(), px.getWidth(), px.getHeight(), px.getNumChannels(), png));

        const InflatedPng inflated = inflatePng(png);
        EXPECT_TRUE(inflated.ok) << inflated.problem;

        const DecodedPng decoded = decodePngBytes(png);
        EXPECT_TRUE(decoded.ok);
        if (!decoded.ok) continue;
        EXPECT_EQ(decoded.width, px.getWidth());
        EXPECT_EQ(decoded.height, px.getHeight());
        ASSERT_EQ(decoded.samples.size(), px.size());
        EXPECT_TRUE(std::equal(decoded.samples.begin(), decoded.samples.end(), px.getData()));
    }
}

TEST(Png, DecodesToExactlyTheBytesGiven) {
    TempBundle bundle(false);
    struct Case {
        const char* name;
        ofPixels pixels;
    };
    ofPixels grey, rgb, empty, tiny;
    grey.allocate(33, 9, OF_IMAGE_GRAYSCALE);
    rgb.allocate(17, 40, OF_IMAGE_COLOR);
    for (std::size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<unsigned char>(i * 7);
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<unsigned char>((i * i) >> 3);
    empty.allocate(64, 48, OF_IMAGE_COLOR_ALPHA);
    tiny.allocate(1, 1, OF_IMAGE_COLOR_ALPHA);
    tiny[0] = 1; tiny[1] = 2; tiny[2] = 3; tiny[3] = 4;
    const Case cases[] = {{"caption frame", captionLikeFrame(640, 360, 1)},
                          {"wide frame", captionLikeFrame(1920, 64, 2)},
                          {"tall band", captionLikeFrame(1920, 1080, 5)},
                          {"noise", noiseFrame(300, 200, 6)},
                          {"gapped rows", gappedRows(37, 900)},
                          {"all transparent", empty},
                          {"one pixel", tiny},
                          {"grey", grey},
                          {"rgb", rgb}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = bundle.dataFile(std::string(c.name) + ".png");
        ASSERT_TRUE(ofSaveImage(c.pixels, path));
        const DecodedPng decoded = decodePng(path);
        ASSERT_TRUE(decoded.ok);
        EXPECT_EQ(decoded.width, c.pixels.getWidth());
        EXPECT_EQ(decoded.height, c.pixels.getHeight());
        EXPECT_EQ(static_cast<std::size_t>(decoded.channels), c.pixels.getNumChannels());
        ASSERT_EQ(decoded.samples.size(), c.pixels.size());
        EXPECT_TRUE(std::equal(decoded.samples.begin(), decoded.samples.end(), c.pixels.getData()));
    }
}

// Given the map of empty rows, the writer makes the same file without
// looking at those rows, whatever they hold.
TEST(Png, EmptyRowMapGivesTheSameFileWithoutReadingMarkedRows) {
    ofPixels empty;
    empty.allocate(320, 200, OF_IMAGE_COLOR_ALPHA);
    const struct {
        const char* name;
        ofPixels pixels;
    } cases[] = {{"caption frame", captionLikeFrame(1920, 1080, 9)},
                 {"gapped rows", gappedRows(37, 900)},
                 {"all transparent", empty},
                 {"no empty row", noiseFrame(300, 40, 10)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> map = emptyRowMap(c.pixels);
        const ofPixels stale = withStaleEmptyRows(c.pixels, map);
        std::vector<unsigned char> scanned, mapped;
        ASSERT_TRUE(ofEncodePng(c.pixels.getData(), c.pixels.getWidth(), c.pixels.getHeight(), 4, scanned));
        ASSERT_TRUE(ofEncodePng(stale.getData(), stale.getWidth(), stale.getHeight(), 4, mapped, map.data()));
        EXPECT_EQ(mapped, scanned);
    }
}

TEST(Png, TransparentFramesStaySmall) {
    ofPixels empty;
    empty.allocate(1920, 1080, OF_IMAGE_COLOR_ALPHA);
    std::vector<unsigned char> png;
    ASSERT_TRUE(ofEncodePng(empty.getData(), 1920, 1080, 4, png));
    EXPECT_LT(png.size(), 64u * 1024u);
}

// Studios keep thousands of frames: the writer's files may not be much
// larger than libpng's own.
TEST(Png, CaptionFramesAreAboutAsSmallAsLibpngMakesThem) {
    for (unsigned seed : {7u, 8u}) {
        const ofPixels frame = captionLikeFrame(1920, 1080, seed);
        std::vector<unsigned char> png;
        ASSERT_TRUE(ofEncodePng(frame.getData(), 1920, 1080, 4, png));
        const std::size_t reference = libpngLevel6Size(frame);
        ASSERT_GT(reference, 0u);
        EXPECT_LE(double(png.size()), 1.15 * double(reference)) << "seed " << seed;
    }
}

TEST(SaveImage, ResolvesCreatesFoldersAndPicksTheFormat) {
    TempBundle bundle(false);
    const std::string previousRoot = ofGetDataPathRoot();
    ofSetDataPathRoot(bundle.dataDir() + "/");
    const ofPixels frame = captionLikeFrame(64, 32, 3);

    // Relative path into the data folder, folders created on the way.
    EXPECT_TRUE(ofSaveImage(frame, "renders/take 1/0000.png"));
    EXPECT_TRUE(std::filesystem::is_regular_file(bundle.dataFile("renders/take 1/0000.png")));

    // An existing PNG at a path with an unknown extension is rewritten as PNG.
    const std::string odd = bundle.dataFile("clip.0000jpeg");
    std::filesystem::copy_file(bundle.dataFile("renders/take 1/0000.png"), odd);
    EXPECT_TRUE(ofSaveImage(frame, odd));
    ofPixels back;
    ASSERT_TRUE(ofLoadImage(back, odd));
    EXPECT_TRUE(std::equal(back.getData(), back.getData() + back.size(), frame.getData()));

    // JPEG goes through FreeImage.
    EXPECT_TRUE(ofSaveImage(frame, "still.jpg"));
    EXPECT_GT(std::filesystem::file_size(bundle.dataFile("still.jpg")), 0u);

    {
        LogCapture log;
        EXPECT_FALSE(ofSaveImage(frame, "archive.ta0000r.gz"));
        EXPECT_FALSE(std::filesystem::exists(bundle.dataFile("archive.ta0000r.gz")));
        EXPECT_FALSE(ofSaveImage(ofPixels(), "empty.png"));
    }
    ofSetDataPathRoot(previousRoot);
}

// Saving with the map of rows never cleared gives the file the cleared
// pixels give, in PNG and in a format written through FreeImage alike; a map
// that does not fit the pixels writes nothing.
TEST(SaveImage, EmptyRowMapWritesTheFileOfTheClearedPixels) {
    TempBundle bundle(false);
    const ofPixels frame = captionLikeFrame(96, 60, 11);
    const std::vector<unsigned char> map = emptyRowMap(frame);
    for (const char* extension : {".png", ".bmp", ".tif"}) {
        SCOPED_TRACE(extension);
        const std::string cleared = bundle.dataFile(std::string("cleared") + extension);
        const std::string mapped = bundle.dataFile(std::string("mapped") + extension);
        ofPixels stale = withStaleEmptyRows(frame, map);
        std::string failure;
        ASSERT_TRUE(ofSaveImage(frame, cleared));
        ASSERT_TRUE(ofSaveImage(stale, map, mapped, OF_IMAGE_QUALITY_BEST, failure)) << failure;
        EXPECT_EQ(TempBundle::readFile(mapped), TempBundle::readFile(cleared));
    }
    ofPixels stale = withStaleEmptyRows(frame, map);
    const std::vector<unsigned char> shortMap(map.begin(), map.end() - 1);
    LogCapture log;
    std::string failure;
    EXPECT_FALSE(ofSaveImage(stale, shortMap, bundle.dataFile("short.png"), OF_IMAGE_QUALITY_BEST, failure));
    EXPECT_FALSE(failure.empty());
    EXPECT_FALSE(std::filesystem::exists(bundle.dataFile("short.png")));
}

TEST(Image, LoadsPixelsAndStaysEmptyOnFailure) {
    TempBundle bundle(false);
    const ofPixels frame = captionLikeFrame(40, 30, 4);
    ASSERT_TRUE(ofSaveImage(frame, bundle.dataFile("bg.png")));

    ofImage image;
    ASSERT_TRUE(image.load(bundle.dataFile("bg.png")));
    EXPECT_TRUE(image.isAllocated());
    EXPECT_EQ(image.getWidth(), 40.0f);
    EXPECT_TRUE(std::equal(frame.getData(), frame.getData() + frame.size(), image.getPixels().getData()));
    image.clear();
    EXPECT_FALSE(image.isAllocated());

    TempBundle::writeFile(bundle.dataFile("broken.png"), "not an image at all");
    LogCapture log;
    EXPECT_FALSE(image.load(bundle.dataFile("broken.png")));
    EXPECT_FALSE(image.isAllocated());
    EXPECT_FALSE(image.load(bundle.dataFile("missing.gif")));
    EXPECT_FALSE(image.getPixels().isAllocated());
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].level, OF_LOG_ERROR);
}
