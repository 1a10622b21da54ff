#pragma once

// Renderer internals shared by the graphics units; not part of ofMain.

#include <GL/glew.h>

#include <vector>

#include "ofGraphics.h"

namespace ofgl {

// The drawing target stack: the window at the bottom, bound layers above.
void pushLayerTarget(int width, int height);
void popLayerTarget();
bool drawingIntoLayer();

// Puts the blend mode of the current style into GL for the current target.
void applyBlendMode();
// Sends the current style colour (0-255 scale) to GL; GL clamps it.
void applyColor();

// Saves the blend state, sets one for a single draw and puts the saved one
// back when it goes out of scope.
class BlendScope {
public:
    enum Kind {
        // Source-over with straight-alpha sources. Into a layer the alpha
        // channel accumulates coverage (ONE, ONE_MINUS_SRC_ALPHA) so the
        // layer holds premultiplied colour.
        Alpha,
        // Source-over for premultiplied sources (a layer's contents).
        Premultiplied,
    };
    explicit BlendScope(Kind kind);
    ~BlendScope();
    BlendScope(const BlendScope&) = delete;
    BlendScope& operator=(const BlendScope&) = delete;

private:
    GLboolean enabled_;
    GLint srcRgb_, dstRgb_, srcAlpha_, dstAlpha_, eqRgb_, eqAlpha_;
};

// Draws points as `mode` with vertex arrays (positions only) in the current
// colour; the caller sets blending.
void drawPoints(GLenum mode, const std::vector<ofPoint>& points);

}  // namespace ofgl
