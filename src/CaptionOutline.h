#pragma once

#include <vector>

// How much of each glyph contour a trace frame draws. One running point
// index runs over all contours in text order; points 0..revealed are drawn.
// The contour in which `revealed` falls is cut after that point, and every
// later contour still emits its first vertex alone (which draws nothing) and
// advances the index by one.
//
// Given the point counts of the resampled contours, answers the number of
// vertices to emit for each contour.
std::vector<int> revealedStripLengths(const std::vector<int>& contourSizes, int revealed);
