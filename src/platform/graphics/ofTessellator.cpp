/*
 * Feeds each polyline of two or more points to a GLU tessellator as one contour of a single
 * polygon. The *_DATA callbacks receive the TessState passed to gluTessBeginPolygon, and they
 * collect the output vertices, three per triangle. Input coordinates and the vertices GLU creates
 * at crossings both live in the state's deque, so their addresses stay valid until
 * gluTessEndPolygon returns. Any reported error empties the result.
 */
#include "ofTessellator.h"

#include <GL/glu.h>

#include <array>
#include <deque>
#include <memory>

#include "ofLog.h"

namespace {

#ifndef CALLBACK
#define CALLBACK
#endif

struct TessState {
    std::deque<std::array<GLdouble, 3>> storage;  // stable addresses for GLU
    std::vector<ofPoint> triangles;
    bool failed = false;
};

void CALLBACK onBegin(GLenum, void*) {}
void CALLBACK onEnd(void*) {}
// Registering an edge-flag callback makes GLU emit plain triangles only.
void CALLBACK onEdgeFlag(GLboolean, void*) {}

// Each call appends one vertex narrowed to float. With only triangles emitted, every three
// consecutive vertices form one triangle.
void CALLBACK onVertex(void* vertex, void* user) {
    auto* state = static_cast<TessState*>(user);
    const auto* v = static_cast<const GLdouble*>(vertex);
    state->triangles.emplace_back(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
}

// GLU asks for a new vertex where edges cross. Its coordinates go into storage, and the returned
// pointer comes back later through onVertex like any input vertex.
void CALLBACK onCombine(GLdouble coords[3], void* /*data*/[4], GLfloat /*weight*/[4], void** out, void* user) {
    auto* state = static_cast<TessState*>(user);
    state->storage.push_back({coords[0], coords[1], coords[2]});
    *out = state->storage.back().data();
}

void CALLBACK onError(GLenum error, void* user) {
    static_cast<TessState*>(user)->failed = true;
    ofLogError("ofTessellator") << "tessellation failed: " << reinterpret_cast<const char*>(gluErrorString(error));
}

GLdouble windingRule(ofPolyWindingMode mode) {
    switch (mode) {
        case OF_POLY_WINDING_NONZERO: return GLU_TESS_WINDING_NONZERO;
        case OF_POLY_WINDING_POSITIVE: return GLU_TESS_WINDING_POSITIVE;
        case OF_POLY_WINDING_NEGATIVE: return GLU_TESS_WINDING_NEGATIVE;
        case OF_POLY_WINDING_ABS_GEQ_TWO: return GLU_TESS_WINDING_ABS_GEQ_TWO;
        case OF_POLY_WINDING_ODD:
        default: return GLU_TESS_WINDING_ODD;
    }
}

struct TessDeleter {
    void operator()(GLUtesselator* t) const { gluDeleteTess(t); }
};

using TessCallback = void(CALLBACK*)();

}  // namespace

std::vector<ofPoint> ofTessellate(const std::vector<ofPolyline>& contours, ofPolyWindingMode mode) {
    std::unique_ptr<GLUtesselator, TessDeleter> tess(gluNewTess());
    if (!tess) return {};
    TessState state;
    gluTessCallback(tess.get(), GLU_TESS_BEGIN_DATA, reinterpret_cast<TessCallback>(&onBegin));
    gluTessCallback(tess.get(), GLU_TESS_END_DATA, reinterpret_cast<TessCallback>(&onEnd));
    gluTessCallback(tess.get(), GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<TessCallback>(&onEdgeFlag));
    gluTessCallback(tess.get(), GLU_TESS_VERTEX_DATA, reinterpret_cast<TessCallback>(&onVertex));
    gluTessCallback(tess.get(), GLU_TESS_COMBINE_DATA, reinterpret_cast<TessCallback>(&onCombine));
    gluTessCallback(tess.get(), GLU_TESS_ERROR_DATA, reinterpret_cast<TessCallback>(&onError));
    gluTessProperty(tess.get(), GLU_TESS_WINDING_RULE, windingRule(mode));
    // A fixed +z normal means GLU does not estimate the polygon's plane, and winding signs are
    // taken as seen from +z.
    gluTessNormal(tess.get(), 0.0, 0.0, 1.0);

    gluTessBeginPolygon(tess.get(), &state);
    for (const auto& contour : contours) {
        // Fewer than two points give no edge. The polyline's closed flag is ignored because GLU
        // closes every contour itself.
        if (contour.size() < 2) continue;
        gluTessBeginContour(tess.get());
        for (const auto& p : contour.getVertices()) {
            state.storage.push_back({p.x, p.y, p.z});
            gluTessVertex(tess.get(), state.storage.back().data(), state.storage.back().data());
        }
        gluTessEndContour(tess.get());
    }
    gluTessEndPolygon(tess.get());
    // An error can leave triangles half collected, so the whole result is dropped.
    if (state.failed) return {};
    return std::move(state.triangles);
}
