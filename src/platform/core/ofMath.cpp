/*
 * Uniform random floats from one clock-seeded Mersenne Twister that ofSeedRandom can reseed for
 * repeatable runs, one-dimensional noise summed from the two lattice corners around x, and
 * clamping and linear mapping helpers. Noise is deterministic: the same x always gives the same
 * value.
 */
#include "ofMath.h"

#include <chrono>
#include <cmath>
#include <random>
#include <utility>

namespace {

// Seeded on first use; a later ofSeedRandom replaces that seed, so the draws after it repeat from
// run to run.
std::mt19937& generator() {
    static std::mt19937 engine(static_cast<std::mt19937::result_type>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    return engine;
}

// Ken Perlin's permutation table from his improved noise.
const unsigned char kPerm[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

float grad1(int hash, float x) {
    // The low four bits pick the gradient: magnitude 1 + (h & 7), from 1 to 8, and bit 8 the sign;
    // hash 13 gives -6.
    const int h = hash & 15;
    float grad = 1.0f + static_cast<float>(h & 7);
    if (h & 8) grad = -grad;
    return grad * x;
}

// The contribution of the lattice point at distance d.
float corner(int lattice, float d) {
    // The falloff is (1 - d²)⁴; d stays within [-1, 1] here, so it is never negative, and d = 0.5
    // gives 0.75⁴ ≈ 0.316.
    float t = 1.0f - d * d;
    t *= t;
    // Masking to 0xff keeps every index, negative ones included, inside the 256-entry table.
    return t * t * grad1(kPerm[lattice & 0xff], d);
}

}  // namespace

float ofRandom(float min, float max) {
    // An empty range returns its single value instead of drawing.
    if (min == max) return min;
    if (min > max) std::swap(min, max);
    // Drawn in double and kept below max: a float distribution can round up to it.
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double u = unit(generator());
    float value = static_cast<float>(static_cast<double>(min) + (static_cast<double>(max) - min) * u);
    // Rounding to float can land on max when u is near 1; nextafter gives the largest float below
    // it.
    if (value >= max) value = std::nextafter(max, min);
    if (value < min) value = min;
    return value;
}

float ofRandom(float max) { return ofRandom(0.0f, max); }

void ofSeedRandom(unsigned seed) { generator().seed(seed); }

float ofSignedNoise(float x) {
    // From 2^24 on every float is an integer, where the noise is 0; the
    // lattice index of larger (or non-finite) inputs would not fit an int.
    if (!(std::fabs(x) < 16777216.0f)) return 0.0f;
    // floor sends negative x to the lower lattice point: x = -0.25 gives i0 = -1, x0 = 0.75, x1 =
    // -0.25.
    const int i0 = static_cast<int>(std::floor(x));
    const float x0 = x - static_cast<float>(i0);
    const float x1 = x0 - 1.0f;
    return 0.25f * (corner(i0, x0) + corner(i0 + 1, x1));
}

// Maps -1 to 0 and 1 to 1.
float ofNoise(float x) { return (ofSignedNoise(x) + 1.0f) * 0.5f; }

float ofClamp(float value, float min, float max) {
    // Bounds given in reverse order are swapped, so ofClamp(5, 10, 0) is 5.
    if (min > max) std::swap(min, max);
    return value < min ? min : (value > max ? max : value);
}

float ofMap(float value, float inputMin, float inputMax, float outputMin, float outputMax, bool clamp) {
    // A range of near zero width returns outputMin instead of dividing by it.
    if (std::fabs(inputMin - inputMax) < 1e-30f) return outputMin;
    float out = (value - inputMin) / (inputMax - inputMin) * (outputMax - outputMin) + outputMin;
    // Because ofClamp swaps, reversed outputs work: 15 from [0, 10] to [100, 0] maps to -50,
    // clamped to 0.
    if (clamp) out = ofClamp(out, outputMin, outputMax);
    return out;
}
