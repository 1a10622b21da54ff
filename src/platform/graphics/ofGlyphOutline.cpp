/*
 * Turns a FreeType glyph outline into closed polylines in pixels. ofGlyphContours hands four
 * callbacks to FT_Outline_Decompose; each converts its points and forwards them to an
 * ofOutlineBuilder. The builder starts a contour on each move and appends lines and flattened
 * curves, with last_ as the start of the next curve. contours() then closes each contour and thins
 * it with ofSimplifyClosed, a Douglas-Peucker pass over the ring.
 */
#include "ofGlyphOutline.h"

#include <ft2build.h>
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>

void ofOutlineBuilder::moveTo(const ofPoint& p) {
    contours_.emplace_back();
    last_ = p;
    contours_.back().addVertex(p);
}

void ofOutlineBuilder::lineTo(const ofPoint& p) {
    // A segment that arrives before any move still gets a contour, so back() is always valid.
    if (contours_.empty()) contours_.emplace_back();
    last_ = p;
    contours_.back().addVertex(p);
}

void ofOutlineBuilder::quadTo(const ofPoint& control, const ofPoint& to) {
    if (contours_.empty()) contours_.emplace_back();
    // The curve starts at last_, which is already the contour's last vertex, so the helper appends
    // only the points after it.
    ofAppendQuadBezier(contours_.back(), last_, control, to, ofCurveSteps(last_, to));
    last_ = to;
}

void ofOutlineBuilder::cubicTo(const ofPoint& control1, const ofPoint& control2, const ofPoint& to) {
    if (contours_.empty()) contours_.emplace_back();
    ofAppendCubicBezier(contours_.back(), last_, control1, control2, to, ofCurveSteps(last_, to));
    last_ = to;
}

std::vector<ofPolyline> ofOutlineBuilder::contours(float tolerance) const {
    std::vector<ofPolyline> result;
    // Taken by value, so trimming a copy leaves contours_ unchanged in this const method.
    for (ofPolyline c : contours_) {
        auto& v = c.getVertices();
        // A square given as A B C D A becomes A B C D.
        if (v.size() > 1 && v.front() == v.back()) v.pop_back();
        if (v.size() < 2) continue;
        c.setClosed(true);
        result.push_back(ofSimplifyClosed(c, tolerance));
    }
    return result;
}

int ofCurveSteps(const ofPoint& a, const ofPoint& b) {
    const float d = std::hypot(b.x - a.x, b.y - a.y);
    // A 30 px chord gives 10 steps, a 5 px chord gives 1 and is raised to 2, and a 100 px chord
    // gives 33 and is capped at 16.
    return std::clamp(static_cast<int>(d / 3.0f), 2, 16);
}

void ofAppendQuadBezier(ofPolyline& line, const ofPoint& from, const ofPoint& control, const ofPoint& to, int steps) {
    for (int i = 1; i <= steps; ++i) {
        // t runs from 1/steps up to 1, so `to` is always the last point added and `from` is never
        // added.
        const float t = static_cast<float>(i) / static_cast<float>(steps), u = 1.0f - t;
        line.addVertex(from * (u * u) + control * (2.0f * u * t) + to * (t * t));
    }
}

void ofAppendCubicBezier(ofPolyline& line, const ofPoint& from, const ofPoint& control1, const ofPoint& control2,
                         const ofPoint& to, int steps) {
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps), u = 1.0f - t;
        line.addVertex(from * (u * u * u) + control1 * (3 * u * u * t) + control2 * (3 * u * t * t) + to * (t * t * t));
    }
}

namespace {

// Keeps the point of the run farthest from its chord while it lies beyond
// the tolerance, and recurses on both halves.
void simplifyRun(const std::vector<ofPoint>& in, std::size_t first, std::size_t last, float tolerance,
                 std::vector<bool>& keep) {
    if (last <= first + 1) return;
    const ofPoint& a = in[first];
    const ofPoint& b = in[last];
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len = std::hypot(dx, dy);
    float worst = -1.0f;
    std::size_t worstAt = first;
    for (std::size_t i = first + 1; i < last; ++i) {
        // The cross product divided by the chord length is the perpendicular distance. When the
        // chord has no length, as in the closed ring's first run, the straight distance from a is
        // used instead.
        const float d = len > 0.0f ? std::fabs(dy * (in[i].x - a.x) - dx * (in[i].y - a.y)) / len
                                   : std::hypot(in[i].x - a.x, in[i].y - a.y);
        if (d > worst) {
            worst = d;
            worstAt = i;
        }
    }
    // The kept point splits the run in two; points within tolerance of the chord stay unmarked and
    // are dropped.
    if (worst > tolerance) {
        keep[worstAt] = true;
        simplifyRun(in, first, worstAt, tolerance, keep);
        simplifyRun(in, worstAt, last, tolerance, keep);
    }
}

// 26.6 fixed point divided by 64, so 640 becomes 10 px; y is negated so it points down.
ofPoint toPoint(const FT_Vector* v) { return {static_cast<float>(v->x) / 64.0f, -static_cast<float>(v->y) / 64.0f}; }

int moveTo(const FT_Vector* to, void* user) {
    static_cast<ofOutlineBuilder*>(user)->moveTo(toPoint(to));
    // Returning 0 tells FreeType to keep walking the outline.
    return 0;
}
int lineTo(const FT_Vector* to, void* user) {
    static_cast<ofOutlineBuilder*>(user)->lineTo(toPoint(to));
    return 0;
}
int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    static_cast<ofOutlineBuilder*>(user)->quadTo(toPoint(control), toPoint(to));
    return 0;
}
int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    static_cast<ofOutlineBuilder*>(user)->cubicTo(toPoint(c1), toPoint(c2), toPoint(to));
    return 0;
}

}  // namespace

ofPolyline ofSimplifyClosed(const ofPolyline& line, float tolerance) {
    const auto& pts = line.getVertices();
    if (tolerance <= 0.0f || pts.size() < 4) return line;
    std::vector<ofPoint> ring(pts.begin(), pts.end());
    // Repeating the first point makes the whole loop one run from the start back to itself, so the
    // first point kept is the one farthest from the start.
    ring.push_back(pts.front());
    std::vector<bool> keep(ring.size(), false);
    keep.front() = keep.back() = true;
    simplifyRun(ring, 0, ring.size() - 1, tolerance, keep);
    ofPolyline out;
    // The last ring entry is the repeated start, so it is skipped.
    for (std::size_t i = 0; i + 1 < ring.size(); ++i)
        if (keep[i]) out.addVertex(ring[i]);
    if (out.size() < 3) return line;
    out.setClosed(true);
    return out;
}

std::vector<ofPolyline> ofGlyphContours(const FT_Outline_* outline, float tolerance) {
    ofOutlineBuilder builder;
    FT_Outline_Funcs funcs{};
    funcs.move_to = &moveTo;
    funcs.line_to = &lineTo;
    funcs.conic_to = &conicTo;
    funcs.cubic_to = &cubicTo;
    // FreeType's API takes a non-const outline; any nonzero result gives no contours.
    if (FT_Outline_Decompose(const_cast<FT_Outline*>(outline), &funcs, &builder) != 0) return {};
    return builder.contours(tolerance);
}
