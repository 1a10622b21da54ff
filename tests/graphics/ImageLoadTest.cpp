#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "GlContext.h"
#include "LogCapture.h"
#include "PollUntil.h"
#include "TempBundle.h"
#include "ofImage.h"

namespace {

// PNG files built byte by byte, so a header can claim any size and sample
// depth whatever the data behind it holds.
void appendChunk(std::string& out, const char* type, const std::string& data) {
    auto be32 = [&out](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
    };
    be32(static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    be32(static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

// rows: each row's samples (big-endian when 16-bit), without filter bytes.
std::string pngFile(std::uint32_t width, std::uint32_t height, int depth, int colorType,
                    const std::vector<std::string>& rows) {
    std::string raw;
    for (const std::string& row : rows) raw += '\0' + row;
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(&packed[0]), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
             static_cast<uLong>(raw.size()));
    packed.resize(packedSize);

    std::string ihdr;
    for (std::uint32_t v : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) ihdr.push_back(static_cast<char>((v >> shift) & 0xFF));
    }
    ihdr += {static_cast<char>(depth), static_cast<char>(colorType), 0, 0, 0};
    std::string out = "\x89PNG\r\n\x1a\n";
    appendChunk(out, "IHDR", ihdr);
    appendChunk(out, "IDAT", packed);
    appendChunk(out, "IEND", "");
    return out;
}

std::string be16(std::uint16_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}; }

class ImageLoad : public ::testing::Test {
protected:
    TempBundle dir{false};
    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = dir.root() + "/" + name;
        TempBundle::writeFile(path, bytes);
        return path;
    }
};

// A GIF of one transparent pixel whose logical screen claims width x height.
std::string gifFile(std::uint16_t width, std::uint16_t height) {
    std::string out = "GIF89a";
    out += {static_cast<char>(width & 0xFF), static_cast<char>(width >> 8), static_cast<char>(height & 0xFF),
            static_cast<char>(height >> 8), '\0', '\0', '\0'};
    // The image descriptor (1 x 1 at 0, 0), the pixel's LZW data and the
    // trailer: 16 bytes, the literal's closing zero left out.
    const char rest[] = "\x2C\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0\x3B";
    out.append(rest, sizeof rest - 1);
    return out;
}

TEST_F(ImageLoad, HeaderClaimingTooManyPixelsIsRefusedBeforeDecoding) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* size;
    };
    const Case cases[] = {
        // Some 70 bytes: a header and an almost empty data chunk.
        {"liar.png", pngFile(30000, 30000, 8, 6, {std::string(8, '\0')}), "30000 x 30000"},
        {"liar.png", pngFile(16385, 16385, 8, 2, {std::string(8, '\0')}), "16385 x 16385"},
        {"liar.png", pngFile(100000, 3000, 8, 0, {std::string(8, '\0')}), "100000 x 3000"},
        {"liar.gif", gifFile(65535, 65535), "65535 x 65535"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string path = write(c.name, c.bytes);
        LogCapture log;
        ofPixels pixels;
        EXPECT_FALSE(ofLoadImage(pixels, path));
        EXPECT_FALSE(pixels.isAllocated());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, OF_LOG_ERROR);
        EXPECT_EQ(log.lines()[0].message, "loadImage(): couldn't load image from \"" + path + "\": it is " +
                                              c.size + " pixels, more than the 16384 x 16384 that can be loaded");
    }
}

std::string le16(std::uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }

// A GIF with a two-colour table on a logical screen of the given size and
// one frame of each given size, each behind a graphic control extension and
// holding one pixel of data: the decoder allocates a frame at its own size,
// whatever the screen says.
std::string gifWithFrames(std::uint16_t screenWidth, std::uint16_t screenHeight,
                          const std::vector<std::pair<std::uint16_t, std::uint16_t>>& frames) {
    std::string out = "GIF89a" + le16(screenWidth) + le16(screenHeight);
    out += std::string("\x80\0\0" "\0\0\0" "\xFF\xFF\xFF", 9);
    for (const auto& [width, height] : frames) {
        out += std::string("\x21\xF9\x04\0\0\0\0\0", 8);
        out += "\x2C" + le16(0) + le16(0) + le16(width) + le16(height) + '\0';
        out += std::string("\x02\x02\x44\x01\0", 5);
    }
    return out + "\x3B";
}

TEST_F(ImageLoad, EveryGifFrameIsHeldToTheLimitAndFormatsWithoutASizeAreRefused) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;  // nullptr: loads
    };
    std::string sgi(512, '\0');  // a 2 x 2 grey SGI picture, named .png
    sgi.replace(0, 10, std::string("\x01\xDA\0\x01\0\x02\0\x02\0\x02", 10));
    sgi[11] = '\x01';
    sgi += std::string(4, '\x80');
    const Case cases[] = {
        {"35 bytes: a tiny screen, a huge frame", gifWithFrames(1, 1, {{20000, 20000}}),
         ": it is 20000 x 20000 pixels, more than the 16384 x 16384 that can be loaded"},
        {"the second frame huge", gifWithFrames(1, 1, {{1, 1}, {30000, 30000}}),
         ": it is 30000 x 30000 pixels, more than the 16384 x 16384 that can be loaded"},
        {"frames within the screen", gifWithFrames(3, 2, {{1, 1}, {1, 1}}), nullptr},
        {"a frame larger than the screen, within the limit", gifWithFrames(1, 1, {{2, 3}}), nullptr},
        {"SGI, whose size needs decoding", sgi,
         ": its size cannot be read before decoding a SGI picture, so it is not loaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = write("picture.png", c.bytes);
        LogCapture log;
        ofPixels pixels;
        EXPECT_EQ(ofLoadImage(pixels, path), c.reason == nullptr);
        if (!c.reason) {
            EXPECT_TRUE(pixels.isAllocated());
            EXPECT_TRUE(log.lines().empty());
            continue;
        }
        EXPECT_FALSE(pixels.isAllocated());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].message, "loadImage(): couldn't load image from \"" + path + "\"" + c.reason);
    }
}

TEST_F(ImageLoad, SixteenBitAndGreyPngsLoadAsEightBitRgba) {
    struct Case {
        const char* name;
        int depth, colorType;
        std::string row;
        std::vector<unsigned char> rgba;  // the two pixels of the row
    };
    const Case cases[] = {
        {"grey 16", 16, 0, be16(0x8000) + be16(0xFFFF), {128, 128, 128, 255, 255, 255, 255, 255}},
        {"grey 8", 8, 0, std::string{'\x40', '\xFF'}, {64, 64, 64, 255, 255, 255, 255, 255}},
        {"grey+alpha 16", 16, 4, be16(0x1234) + be16(0x8000) + be16(0xABCD) + be16(0xFFFF),
         {0x12, 0x12, 0x12, 0x80, 0xAB, 0xAB, 0xAB, 0xFF}},
        {"rgb 16", 16, 2, be16(0xFF00) + be16(0x0100) + be16(0x7FFF) + be16(0) + be16(0) + be16(0xFFFF),
         {0xFF, 0x01, 0x7F, 255, 0, 0, 0xFF, 255}},
        {"rgba 16", 16, 6,
         be16(0x1000) + be16(0x2000) + be16(0x3000) + be16(0x4000) + be16(0xFFFF) + be16(0) + be16(0) +
             be16(0xFFFF),
         {0x10, 0x20, 0x30, 0x40, 0xFF, 0, 0, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write("picture.png", pngFile(2, 1, c.depth, c.colorType, {c.row}));
        ofPixels pixels;
        ASSERT_TRUE(ofLoadImage(pixels, path));
        ASSERT_EQ(pixels.getWidth(), 2u);
        ASSERT_EQ(pixels.getHeight(), 1u);
        ASSERT_EQ(pixels.getNumChannels(), 4u);
        EXPECT_EQ(std::vector<unsigned char>(pixels.getData(), pixels.getData() + 8), c.rgba);
    }
}

// A panorama wider than a texture can be is scaled down, keeping its shape,
// and still shows.
TEST_F(ImageLoad, PictureBeyondTheLimitIsScaledDownToFit) {
    // Left half red, right half blue, 3000 x 20.
    std::string row;
    for (int x = 0; x < 3000; ++x) row += x < 1500 ? std::string{'\xFF', 0, 0} : std::string{0, 0, '\xFF'};
    const std::string path = write("wide.png", pngFile(3000, 20, 8, 2, std::vector<std::string>(20, row)));

    ofPixels pixels;
    ASSERT_TRUE(ofLoadImage(pixels, path, 1000));
    EXPECT_EQ(pixels.getWidth(), 1000u);
    EXPECT_EQ(pixels.getHeight(), 6u);
    const unsigned char* left = pixels.getData() + (3 * 1000 + 100) * 4;
    const unsigned char* right = pixels.getData() + (3 * 1000 + 900) * 4;
    EXPECT_EQ(std::vector<unsigned char>(left, left + 4), (std::vector<unsigned char>{255, 0, 0, 255}));
    EXPECT_EQ(std::vector<unsigned char>(right, right + 4), (std::vector<unsigned char>{0, 0, 255, 255}));

    ASSERT_TRUE(ofLoadImage(pixels, path, 0));  // no limit: as it is
    EXPECT_EQ(pixels.getWidth(), 3000u);
}

TEST_F(ImageLoad, ImageWiderThanTheTextureLimitGetsATexture) {
    REQUIRE_GL();
    GLint maxTexture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    ASSERT_GT(maxTexture, 0);
    const int width = maxTexture + 600;
    std::string row;
    for (int x = 0; x < width; ++x) row += std::string{0, '\xFF', 0};
    const std::string path = write("panorama.png", pngFile(width, 4, 8, 2, std::vector<std::string>(4, row)));

    while (glGetError() != GL_NO_ERROR) {
    }
    ofImage image;
    ASSERT_TRUE(image.load(path));
    EXPECT_EQ(image.getWidth(), static_cast<float>(maxTexture));
    EXPECT_TRUE(image.getTexture().isAllocated());
    EXPECT_EQ(image.getTexture().getWidth(), static_cast<float>(maxTexture));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Nothing but a regular file is opened: a named pipe with no writer would
// hold the loader until someone writes, in the window's thread or in a
// decoding thread that could then never be let go.
TEST_F(ImageLoad, NothingButARegularFileIsOpened) {
    const std::string pipe = dir.root() + "/pipe.png";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string link = dir.root() + "/link.jpg";
    ASSERT_EQ(::symlink(pipe.c_str(), link.c_str()), 0);
    const std::string folder = dir.root() + "/folder.gif";
    std::filesystem::create_directory(folder);
    for (const std::string& path : {pipe, link, folder}) {
        SCOPED_TRACE(path);
        const std::string refusal =
            "loadImage(): couldn't load image from \"" + path + "\": it cannot be opened (not a regular file)";
        LogCapture log;
        ofPixels pixels;
        EXPECT_FALSE(ofLoadImage(pixels, path));
        ofImage image;
        image.loadInBackground(path);
        EXPECT_TRUE(pollUntil(
            [&] {
                image.update(0);
                return !image.isLoading();
            },
            std::chrono::seconds(30), std::chrono::milliseconds(1)));
        EXPECT_FALSE(image.isAllocated());
        ASSERT_EQ(log.lines().size(), 2u);
        EXPECT_EQ(log.lines()[0].message, refusal);
        EXPECT_EQ(log.lines()[1].message, refusal);
    }
}

// A decode told to stop gives up, leaving no picture, whatever the format.
TEST_F(ImageLoad, DecodeToldToStopGivesUp) {
    ofPixels picture;
    picture.allocate(64, 48, OF_IMAGE_COLOR_ALPHA);
    for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<unsigned char>(i * 7);
    const std::string png = dir.root() + "/p.png";
    const std::string jpeg = dir.root() + "/p.jpg";
    ASSERT_TRUE(ofSaveImage(picture, png));
    ASSERT_TRUE(ofSaveImage(picture, jpeg));
    const std::string gif = write("p.gif", gifFile(3, 2));
    for (const std::string& path : {png, jpeg, gif}) {
        SCOPED_TRACE(path);
        for (const bool stop : {false, true}) {
            std::atomic<bool> cancel{stop};
            const of_detail::ImageDecodeResult decoded = of_detail::decodeImageFile(path, 0, &cancel);
            EXPECT_EQ(decoded.pixels.isAllocated(), !stop);
            EXPECT_EQ(decoded.error.empty(), !stop);
        }
    }
}

// A picture loaded in the background is decoded on a thread of its own and
// goes up to the GL a band an update at the least; until the last band is
// up the image is empty, then it holds the picture.
TEST_F(ImageLoad, PictureLoadedInTheBackgroundArrivesBandByBand) {
    REQUIRE_GL();
    const int width = 4096, height = 1025;  // bands of 512, 512 and 1 rows
    ASSERT_EQ(ofBandedTexture::rowsPerBand(width), 512);
    ofPixels picture;
    picture.allocate(width, height, OF_IMAGE_COLOR_ALPHA);
    for (std::size_t i = 0; i < picture.size(); ++i) {
        const std::size_t y = i / (width * 4), x = i / 4 % width;
        picture[i] = static_cast<unsigned char>(i % 4 == 3 ? 255 : y * 7 + x / 64 + i % 4);
    }
    const std::string path = dir.root() + "/tall.png";
    ASSERT_TRUE(ofSaveImage(picture, path));

    ofImage image;
    image.loadInBackground(path);
    std::vector<std::size_t> bandsBeforeTheLast;
    EXPECT_TRUE(pollUntil(
        [&] {
            EXPECT_FALSE(image.isAllocated());
            image.update(0);
            if (image.isAllocated()) return true;
            if (image.getTexture().getNumBands() > 0) bandsBeforeTheLast.push_back(image.getTexture().getNumBands());
            return false;
        },
        std::chrono::seconds(60), std::chrono::milliseconds(1)));
    EXPECT_EQ(bandsBeforeTheLast, (std::vector<std::size_t>{1, 2}));
    EXPECT_FALSE(image.isLoading());
    EXPECT_EQ(image.getTexture().getNumBands(), 3u);
    ASSERT_EQ(image.getPixels().size(), picture.size());
    EXPECT_TRUE(std::equal(picture.getData(), picture.getData() + picture.size(), image.getPixels().getData()));
}

}  // namespace
