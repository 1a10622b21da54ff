#pragma once

// Uniform in [min, max); the generator is seeded from the clock at start-up.
float ofRandom(float min, float max);
float ofRandom(float max);
void ofSeedRandom(unsigned seed);

// One-dimensional simplex noise in its reference form, in [-1, 1].
float ofSignedNoise(float x);
// The same mapped to [0, 1].
float ofNoise(float x);

float ofClamp(float value, float min, float max);
float ofMap(float value, float inputMin, float inputMax, float outputMin, float outputMax, bool clamp = false);
