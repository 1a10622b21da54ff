#pragma once

#include <cstddef>
#include <random>

#include "ofPixels.h"

// An RGBA picture of random bytes, the same for the same seed: no compressor
// can shrink it, so libdeflate stores it verbatim.
inline ofPixels noiseFrame(std::size_t w, std::size_t h, unsigned seed) {
    ofPixels px;
    px.allocate(w, h, OF_IMAGE_COLOR_ALPHA);
    std::mt19937 rng(seed);
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<unsigned char>(rng());
    return px;
}
