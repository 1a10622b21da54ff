#pragma once

#include <vector>

#include "ofGraphics.h"
#include "ofPolyline.h"

// Triangulates closed contours with GLU's tessellator under a winding rule
// (in the z = 0 plane). Returns triangles as consecutive point triples.
// Needs no GL context.
std::vector<ofPoint> ofTessellate(const std::vector<ofPolyline>& contours, ofPolyWindingMode mode);
