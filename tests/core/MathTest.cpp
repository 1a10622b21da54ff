// Noise and random numbers behind the logo blobs' wobble and the noise seeds.

#include <gtest/gtest.h>

#include <cmath>

#include "ofMath.h"

TEST(SignedNoise, MatchesTheReferenceSimplexForm) {
    // Values of one-dimensional simplex noise with Perlin's permutation, the
    // (1 - d^2)^4 kernel, gradients 1..8 and the 0.25 scale.
    struct Case {
        float x;
        float value;
    };
    const Case cases[] = {{0.0f, 0.0f},       {1.0f, 0.0f},         {-7.0f, 0.0f},       {0.5f, 0.27685547f},
                          {1.25f, 0.0620184f}, {-0.75f, 0.18644428f}, {3.3f, -0.1702076f}, {100.1f, 0.0483230f}};
    for (const auto& c : cases) EXPECT_NEAR(ofSignedNoise(c.x), c.value, 2e-6f) << "x = " << c.x;
}

TEST(SignedNoise, StaysInRangeAndChangesSmoothly) {
    float previous = ofSignedNoise(-300.0f);
    float lowest = 0, highest = 0;
    for (int i = -300000; i <= 300000; ++i) {
        const float x = i / 1000.0f;
        const float n = ofSignedNoise(x);
        ASSERT_GE(n, -1.0f) << x;
        ASSERT_LE(n, 1.0f) << x;
        // The steepest slope is a few units per unit of input.
        ASSERT_LT(std::fabs(n - previous), 0.01f) << x;
        lowest = std::min(lowest, n);
        highest = std::max(highest, n);
        previous = n;
        const float unsignedNoise = ofNoise(x);
        ASSERT_NEAR(unsignedNoise, (n + 1.0f) / 2.0f, 1e-6f);
    }
    // It does wobble both ways.
    EXPECT_LT(lowest, -0.5f);
    EXPECT_GT(highest, 0.5f);
}

TEST(SignedNoise, IsZeroOnIntegersAndBeyondTheIntRange) {
    for (float x : {0.0f, 7.0f, -12.0f, 16777216.0f, 3e9f, -3e9f, 1e38f, INFINITY, -INFINITY, NAN}) {
        EXPECT_EQ(ofSignedNoise(x), 0.0f) << "x = " << x;
    }
}

TEST(Random, UniformWithinTheHalfOpenRange) {
    ofSeedRandom(1234);
    int low = 0, high = 0;
    for (int i = 0; i < 100000; ++i) {
        const float r = ofRandom(0.0f, 5.0f);
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 5.0f);
        if (r < 1.0f) ++low;
        if (r >= 4.0f) ++high;
    }
    EXPECT_NEAR(low, 20000, 1000);
    EXPECT_NEAR(high, 20000, 1000);
    // A range one float wide only ever gives its minimum.
    const float a = 1.0f, b = std::nextafter(1.0f, 2.0f);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(ofRandom(a, b), a);
    EXPECT_EQ(ofRandom(3.0f, 3.0f), 3.0f);
}

TEST(Random, SameSeedSameSequence) {
    ofSeedRandom(42);
    const float first[3] = {ofRandom(5.0f), ofRandom(5.0f), ofRandom(5.0f)};
    ofSeedRandom(42);
    for (float f : first) EXPECT_EQ(ofRandom(5.0f), f);
}

TEST(MathHelpers, ClampAndMap) {
    EXPECT_EQ(ofClamp(7, 0, 5), 5);
    EXPECT_EQ(ofClamp(-1, 0, 5), 0);
    EXPECT_EQ(ofClamp(2.5f, 0, 5), 2.5f);
    EXPECT_FLOAT_EQ(ofMap(5, 0, 10, 100, 200), 150);
    EXPECT_FLOAT_EQ(ofMap(20, 0, 10, 100, 200), 300);
    EXPECT_FLOAT_EQ(ofMap(20, 0, 10, 100, 200, true), 200);
    EXPECT_FLOAT_EQ(ofMap(20, 0, 10, 200, 100, true), 100);
    // An empty input range cannot be divided by.
    EXPECT_FLOAT_EQ(ofMap(3, 1, 1, 7, 9), 7);
}
