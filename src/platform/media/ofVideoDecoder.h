#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One decoded picture, converted to RGBA (top row first, 4 bytes a pixel).
// Rows are `stride` bytes apart and the buffer runs on past the last row:
// the scaler's vector code writes whole blocks, beyond the last pixel of a
// row whose width is not a multiple of its block.
struct ofVideoFrame {
    std::vector<std::uint8_t> rgba;
    int width = 0;
    int height = 0;
    int stride = 0;  // bytes from the start of one row to the next
    double pts = 0.0;       // seconds from the stream's first picture
    double duration = 0.0;  // seconds this picture is shown
    double time = 0.0;      // when it is due on the playback clock (set by the player's thread; loops add up)
    // Converted from a pixel format without alpha: every alpha byte is 255
    // by construction, so nobody needs to scan the picture for it.
    bool opaque = false;
};

// The largest picture a video may have: the largest that the top levels
// of H.264, HEVC and AV1 allow (8192 x 4352). Pictures beyond it take
// gigabytes and seconds each to decode, and never play in time.
const long long ofVideoMaxPixels = 35651584;

// Why the movie at `path` (links followed) is not to be read: anything but
// a regular file (a named pipe, a device, a folder) could hold its reader
// for ever. Empty for a regular file, and where nothing can be looked at
// (opening the movie then says why).
std::string ofVideoFileRefusal(const std::string& path);

// Reads the video stream of a movie file picture by picture, on whatever
// thread calls it (one thread at a time). No OpenGL here.
class ofVideoDecoder {
public:
    ofVideoDecoder();
    ~ofVideoDecoder();
    ofVideoDecoder(const ofVideoDecoder&) = delete;
    ofVideoDecoder& operator=(const ofVideoDecoder&) = delete;

    // False with error() set when the file cannot be opened, is not a
    // regular file (ofVideoFileRefusal; never waited on), has no video
    // stream, its codec is unavailable, or its pictures are larger than
    // ofVideoMaxPixels (such pictures are never decoded). With maxSide > 0,
    // pictures wider or taller than that are converted scaled down, keeping
    // their shape, until they fit. While `cancel` is set, reading the file
    // gives up at once (open, decodeNext and rewind then fail).
    bool open(const std::string& path, int maxSide = 0, const std::atomic<bool>* cancel = nullptr);
    void close();
    bool isOpen() const;

    int getWidth() const;
    int getHeight() const;
    // Row stride and buffer size a converted frame of this width and height
    // gets: the stride is width * 4 rounded up to whole 64-byte blocks, and
    // the buffer holds `height` such rows plus one block of spare room.
    static int rgbaStride(int width);
    // The size a picture of width x height is converted to with `maxSide`.
    static void fitToSide(int& width, int& height, int maxSide);
    static std::size_t rgbaBufferSize(int width, int height);
    // Nominal picture length in seconds (from the stream's frame rate).
    double getFrameDuration() const;

    // Decodes the next picture without converting it, giving its pts and
    // duration in seconds. False at the end of the stream or on an error
    // that ends decoding (a truncated file ends early); a damaged packet in
    // the middle is skipped.
    bool decodeNext(double& pts, double& duration);
    // Converts the picture decodeNext last produced into `frame` (its
    // buffer is reused when the size allows).
    void convertCurrent(ofVideoFrame& frame);
    // decodeNext followed by convertCurrent.
    bool readFrame(ofVideoFrame& frame);

    // Back to the first picture (seeking, or reopening the file when the
    // container cannot seek); false when that fails too.
    bool rewind();

    // Why the last open, decode or rewind failed; empty when none did.
    const std::string& error() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
