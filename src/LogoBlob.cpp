/*
 * Turns eight noise inputs into the four corners of a logo blob, steps those inputs on, and picks
 * the blob's colour for a caption phase. The caller keeps the seeds and advances them between
 * frames; the colour depends only on the phase and the timeline.
 */
#include "LogoBlob.h"

#include "CaptionAnimation.h"
#include "ofMath.h"

namespace {
const float kBaseCorners[4][2] = {{-20.0f, -70.0f}, {-20.0f, 50.0f}, {20.0f, 50.0f}, {20.0f, -70.0f}};
const float kAmplitude = 150.0f;
}  // namespace

std::array<ofVec2f, 4> logoBlobCorners(const float* seeds) {
    std::array<ofVec2f, 4> corners;
    for (int i = 0; i < 4; ++i) {
        // ofSignedNoise gives -1..1, so each corner moves at most kAmplitude in x and in y; e.g.
        // noise 0.5 on seed 0 puts the top-left x at -20 + 75 = 55.
        const float dx = kAmplitude * ofSignedNoise(seeds[2 * i]);
        const float dy = kAmplitude * ofSignedNoise(seeds[2 * i + 1]);
        corners[i] = ofVec2f(kBaseCorners[i][0] + dx, kBaseCorners[i][1] + dy);
    }
    return corners;
}

void advanceNoiseSeeds(float* seeds, int count) {
    for (int i = 0; i < count; ++i) {
        seeds[i] = static_cast<float>(static_cast<double>(seeds[i]) + 0.01);
    }
}

ofColor logoBlobColor(int phase, const ofColor& logoColor, int timeline, int inInterval, int outInterval) {
    ofColor c = logoColor;
    switch (phase) {
        case CAPTION_PHASE_IN:
            c.a = static_cast<unsigned char>(clampAlpha(fadeAlpha(timeline, inInterval)));
            break;
        case CAPTION_PHASE_SHOW:
            break;
        case CAPTION_PHASE_OUT:
            c.a = static_cast<unsigned char>(clampAlpha(fadeAlpha(timeline, outInterval)));
            break;
        // Any phase value other than the three named ones leaves the blob fully transparent.
        default:
            c.a = 0;
            break;
    }
    return c;
}
