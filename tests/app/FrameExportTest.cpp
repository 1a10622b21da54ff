#include <gtest/gtest.h>
#include <png.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FrameExport.h"
#include "LogCapture.h"
#include "TempBundle.h"
#include "ofAppTestDriver.h"
#include "ofFbo.h"
#include "ofFboReadback.h"
#include "ofGraphics.h"

namespace {

std::vector<unsigned char> decodeRgba(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::vector<unsigned char> out;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
    image.format = PNG_FORMAT_RGBA;
    out.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) out.clear();
    png_image_free(&image);
    return out;
}

// Frame k: a translucent bar whose place and colour depend on k, so every
// file differs and un-premultiplying matters.
void drawFrame(ofFbo& layer, int k) {
    layer.begin();
    ofClear(0, 0, 0, 0);
    ofFill();
    ofSetColor(40 * k % 256, 200, 90, 60 + 20 * k);
    ofDrawRectangle(ofRectangle(5.0f + 7.0f * k, 3.0f + 2.0f * k, 60, 20));
    layer.end();
}

// The program's window (and GL context), opened through the driver as the
// application tests open it, with an application that draws nothing.
class FrameExportTest : public testing::Test {
protected:
    void SetUp() override {
        driver = std::make_unique<ofAppTestDriver>(std::make_shared<ofBaseApp>());
        driver->setup();
        ofSetStyle(ofStyle());
    }
    std::unique_ptr<ofAppTestDriver> driver;
};

}  // namespace

// The real loop never raises the settle event: files are written behind the
// frames, with only a few buffers, and finish() waits for the last one.
TEST_F(FrameExportTest, WritesEveryQueuedLayerExactlyBehindTheLoop) {
    TempBundle bundle(false);
    ofFbo layer;
    layer.allocate(160, 90);
    std::vector<FrameExportResult> reported;
    std::vector<ofPixels> expected;
    {
        FrameExport exporter([&](const FrameExportResult& r) { reported.push_back(r); }, 2);
        for (int k = 0; k < 9; ++k) {
            drawFrame(layer, k);
            ofPixels px;
            layer.readToPixels(px);
            expected.push_back(px);
            exporter.collect();
            exporter.submit(layer, bundle.dataFile("f" + std::to_string(k) + ".png"), 7);
        }
        // A name no image format matches is reported as not written.
        LogCapture log;
        exporter.submit(layer, bundle.dataFile("f9.nothing"), 8);
        exporter.finish();
        EXPECT_TRUE(exporter.idle());
    }
    ASSERT_EQ(reported.size(), 10u);
    for (int k = 0; k < 9; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(reported[k].path, bundle.dataFile("f" + std::to_string(k) + ".png"));
        EXPECT_TRUE(reported[k].written);
        EXPECT_EQ(reported[k].tag, 7);
        const std::vector<unsigned char> png = decodeRgba(reported[k].path);
        ASSERT_EQ(png.size(), expected[k].size());
        EXPECT_EQ(0, std::memcmp(png.data(), expected[k].getData(), png.size()));
    }
    EXPECT_FALSE(reported[9].written);
    EXPECT_EQ(reported[9].tag, 8);
    EXPECT_EQ(reported[9].failure, "no image format matches its name");
}

// A named pipe at a queued frame's name is never opened (that would wait for
// a reader for ever and the queue with it): the frame is reported with the
// reason, and the frames after it are written.
TEST_F(FrameExportTest, PipeAtANameIsReportedAndTheQueueMovesOn) {
    TempBundle bundle(false);
    const std::string pipe = bundle.dataFile("f1.png");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    ofFbo layer;
    layer.allocate(160, 90);
    std::vector<FrameExportResult> reported;
    {
        LogCapture log;
        FrameExport exporter([&](const FrameExportResult& r) { reported.push_back(r); }, 2);
        for (int k = 0; k < 4; ++k) {
            drawFrame(layer, k);
            exporter.collect();
            exporter.submit(layer, bundle.dataFile("f" + std::to_string(k) + ".png"), k);
        }
        exporter.finish();
    }
    ASSERT_EQ(reported.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(reported[k].tag, k);
        EXPECT_EQ(reported[k].written, k != 1);
        EXPECT_EQ(reported[k].failure, k != 1 ? "" : "not a regular file");
        if (k != 1) {
            EXPECT_EQ(decodeRgba(reported[k].path).size(), 160u * 90u * 4u);
        }
    }
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
}

// What the worker makes of the raw read-back is what readToPixels gives.
TEST_F(FrameExportTest, ReadbackCopyMatchesReadToPixels) {
    ofFbo layer;
    layer.allocate(120, 70);
    drawFrame(layer, 3);
    ofPixels expected;
    layer.readToPixels(expected);

    ofFboReadback readback(1);
    const int slot = readback.read(layer);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(readback.read(layer), -1);  // the only buffer is taken
    const unsigned char* bytes = readback.map(slot);
    ASSERT_NE(bytes, nullptr);
    std::vector<unsigned char> copy(expected.size());
    ofCopyReadbackToPixels(bytes, 120, 70, copy.data());
    // With a map, transparent rows are marked and left as they were.
    std::vector<unsigned char> mapped(expected.size(), 0xee);
    std::vector<unsigned char> emptyRows;
    ofCopyReadbackToPixels(bytes, 120, 70, mapped.data(), emptyRows);
    readback.release(slot);
    EXPECT_EQ(readback.freeSlots(), 1u);
    EXPECT_EQ(0, std::memcmp(copy.data(), expected.getData(), copy.size()));

    ASSERT_EQ(emptyRows.size(), 70u);
    const std::size_t stride = 120 * 4;
    int marked = 0;
    for (std::size_t y = 0; y < 70; ++y) {
        SCOPED_TRACE(y);
        const unsigned char* row = expected.getData() + y * stride;
        const bool transparent = std::all_of(row, row + stride, [](unsigned char v) { return v == 0; });
        ASSERT_EQ(emptyRows[y] != 0, transparent);
        marked += transparent;
        if (transparent) {
            EXPECT_TRUE(std::all_of(&mapped[y * stride], &mapped[y * stride] + stride, [](unsigned char v) { return v == 0xee; }));
        } else {
            EXPECT_EQ(0, std::memcmp(&mapped[y * stride], row, stride));
        }
    }
    EXPECT_GT(marked, 0);
    EXPECT_LT(marked, 70);
}
