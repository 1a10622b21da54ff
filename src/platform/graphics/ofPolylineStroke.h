#pragma once

#include <cstdint>
#include <vector>

#include "ofVec3f.h"

// A line expanded into triangles: a solid core and, on each side and at
// open ends, a fringe whose coverage falls from 1 to 0 over `fringe` pixels.
// Drawing one such mesh covers every pixel once (outside sharp inner
// corners), so a stroke keeps one coverage along its whole centre line,
// however short its segments are. Plain data: no GL.
struct ofStrokeVertex {
    float x;
    float y;
    float coverage;  // 0 at the fringe's outer edge, 1 in the core
};

struct ofStrokeMesh {
    std::vector<ofStrokeVertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles, three per triangle

    void clear() {
        vertices.clear();
        indices.clear();
    }
};

// Appends the stroke of the line through `points` (x and y are used) to
// `mesh`. `width` is the line's full width; the fringe straddles its edges,
// so the coverage summed across the line equals the width. A line thinner
// than the fringe is drawn fringe-wide with its coverage scaled down.
// Corners are mitred up to a mitre length of four half-widths, bevelled
// beyond; on the inside of a sharp turn between short segments the mitre is
// pulled in rather than folded over. An open line whose last point lies on its first is joined there
// like a closed one. Open ends are butt ends with the fringe beyond them.
// Repeated points, and points within a twentieth of a pixel of the line
// through their neighbours, are skipped; fewer than two distinct points add
// nothing.
void ofAppendStroke(const std::vector<ofPoint>& points, bool closed, float width, float fringe, ofStrokeMesh& mesh);
