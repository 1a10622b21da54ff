#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Encodes 8-bit pixels (1 = grey, 3 = RGB, 4 = RGBA channels; rows top
// first) as a standard PNG. Built for caption frames that are mostly
// transparent: a run of all-zero rows costs a few bits per 258 bytes, and
// only rows that hold something go through the LZ77 matcher. Returns
// false for an unsupported channel count or an empty image.
//
// `emptyRows`, when given, holds one byte a row (top first): non-zero marks
// a row that is all zeros, whose bytes in `pixels` are then never read (a
// caller that already knows which rows are empty saves clearing and
// rescanning them). Without it every row is looked at. Either way the file
// is the same.
bool ofEncodePng(const unsigned char* pixels, std::size_t width, std::size_t height, std::size_t channels,
                 std::vector<unsigned char>& out, const unsigned char* emptyRows = nullptr);
