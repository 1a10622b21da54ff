#pragma once

#include <string>
#include <vector>

// A PNG file decoded by libpng itself, independent of the program's own
// writer and reader: samples of 8 bits in the file's own channel layout,
// rows top first.
struct DecodedPng {
    bool ok = false;
    unsigned width = 0;
    unsigned height = 0;
    unsigned format = 0;  // libpng's PNG_FORMAT_* of the file, e.g. PNG_FORMAT_RGBA
    int channels = 0;
    std::vector<unsigned char> samples;
};

DecodedPng decodePng(const std::string& path);
// The same into `out`, whose sample buffer is reused when the size matches:
// a fresh buffer for every frame of a sequence costs more than the decoding.
void decodePng(const std::string& path, DecodedPng& out);
// The same from a PNG file's bytes in memory.
DecodedPng decodePngBytes(const std::vector<unsigned char>& file);
void decodePngBytes(const std::vector<unsigned char>& file, DecodedPng& out);
