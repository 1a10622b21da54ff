#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One decoded picture, converted to RGBA (top row first, 4 bytes a pixel).
struct ofVideoFrame {
    std::vector<std::uint8_t> rgba;
    int width = 0;
    int height = 0;
    double pts = 0.0;       // seconds from the stream's first frame
    double duration = 0.0;  // seconds this frame is shown
};

// Reads one video stream of a movie file frame by frame, on whatever thread
// calls it (one thread at a time). No OpenGL here.
class ofVideoDecoder {
public:
    ofVideoDecoder();
    ~ofVideoDecoder();
    ofVideoDecoder(const ofVideoDecoder&) = delete;
    ofVideoDecoder& operator=(const ofVideoDecoder&) = delete;

    // False with error() set when the file cannot be opened, has no video
    // stream, or its codec is unavailable.
    bool open(const std::string& path);
    void close();
    bool isOpen() const;

    int getWidth() const;
    int getHeight() const;
    // Nominal frame length in seconds (from the stream's frame rate).
    double getFrameDuration() const;

    // Decodes the next picture into `frame` (its buffer is reused). False at
    // the end of the stream or on an error that ends decoding; a damaged
    // packet in the middle is skipped.
    bool readFrame(ofVideoFrame& frame);
    // Back to the first frame; false when the stream cannot be rewound.
    bool rewind();

    const std::string& error() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
