#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A PNG file's image data taken apart by zlib itself, independent of libpng
// and of the program's writer: every chunk's CRC checked, the IDAT chunks
// joined and inflated as one zlib stream, its Adler-32 compared with the one
// computed over what came out, nothing allowed after the stream's end.
// `filtered` holds the rows as stored: a filter byte, then the row's bytes.
struct InflatedPng {
    bool ok = false;
    std::string problem;  // what was wrong, when not ok
    unsigned width = 0;
    unsigned height = 0;
    int channels = 0;
    std::vector<unsigned char> filtered;
};

InflatedPng inflatePng(const unsigned char* file, std::size_t size);
inline InflatedPng inflatePng(const std::vector<unsigned char>& file) { return inflatePng(file.data(), file.size()); }
