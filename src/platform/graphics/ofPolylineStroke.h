#pragma once

#include <cstdint>
#include <vector>

#include "ofVec3f.h"

// A line expanded into triangles, nanovg-style: each cross-section of the
// line is two vertices on the outer edges of its anti-aliased fringe, and a
// vertex carries how far across the stroke it lies (0 on the +normal edge,
// 1 on the other, 0.5 on the centre line). Coverage is a profile of that
// position: 1 in the core, falling to 0 over `fringe` pixels at each edge
// (ofStrokeCoverageAcross), times the vertex alpha, which fades open ends
// and thin lines. Drawing one such mesh blends each pixel once except where
// the line's legs come within a stroke width of each other (the inside of a
// sharp corner between short segments, self-crossings), so a stroke keeps
// one coverage along its centre line however short its segments are.
// Plain data: no GL.
struct ofStrokeVertex {
    float x;
    float y;
    float across;
    float alpha;
};

struct ofStrokeMesh {
    std::vector<ofStrokeVertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles, three per triangle
    // The profile across: every stroke of one mesh shares it.
    float width = 0.0f;
    float fringe = 0.0f;
    float strength = 1.0f;

    void clear() {
        vertices.clear();
        indices.clear();
    }
};

// Coverage at `across` (0 to 1) of a stroke of this width and fringe.
float ofStrokeCoverageAcross(float across, float width, float fringe);

// Appends the stroke of the line through `points` (x and y are used) to
// `mesh`. `width` is the line's full width; the fringe straddles its edges,
// so the coverage summed across the line equals the width. A line thinner
// than the fringe is drawn fringe-wide with its strength scaled down.
// Corners are mitred up to a mitre length of four half-widths, bevelled
// beyond; on the inside of a sharp turn between short segments the mitre is
// pulled in rather than folded over. An open line whose last point lies on
// its first is joined there like a closed one. Open ends are butt ends with
// the fringe beyond them.
// Repeated points, and points within a twentieth of a pixel of the line
// through their neighbours, are skipped; fewer than two distinct points add
// nothing.
void ofAppendStroke(const std::vector<ofPoint>& points, bool closed, float width, float fringe, ofStrokeMesh& mesh);
