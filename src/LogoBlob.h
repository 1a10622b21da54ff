#pragma once

#include <array>

#include "ofColor.h"
#include "ofVec2f.h"

// The two wobbling logo blobs behind the caption's name. Each is a closed
// curve through the corners of a 40 x 120 rectangle around the caption
// origin, every corner pushed by up to 150 px of noise.

constexpr int kLogoBlobSeedCount = 8;  // x and y noise inputs of four corners

// Corners in drawing order: top left, bottom left, bottom right, top right.
// `seeds` holds x0, y0, x1, y1, ... for those four corners.
std::array<ofVec2f, 4> logoBlobCorners(const float* seeds);

// Moves every noise input on by 0.01: the sum is formed in double precision
// and rounded to the nearest float, so a large seed eventually stops moving.
void advanceNoiseSeeds(float* seeds, int count);
// The whole array, its length taken from its type.
template <int N>
void advanceNoiseSeeds(float (&seeds)[N]) {
    advanceNoiseSeeds(seeds, N);
}

// The blob's colour for the phase: in Show its own colour, alpha included;
// in In and Out its red, green and blue with the fade of the timeline value
// over that phase's interval; Hidden transparent. The alpha is clamped to
// 0..255 as the renderer would clamp it.
ofColor logoBlobColor(int phase, const ofColor& logoColor, int timeline, int inInterval, int outInterval);
