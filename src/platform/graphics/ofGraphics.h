#pragma once

#include <vector>

#include "ofColor.h"
#include "ofRectangle.h"
#include "ofVec3f.h"

enum ofBlendMode {
    OF_BLENDMODE_DISABLED = 0,
    OF_BLENDMODE_ALPHA,
    OF_BLENDMODE_ADD,
};

enum ofPolyWindingMode {
    OF_POLY_WINDING_ODD = 0,
    OF_POLY_WINDING_NONZERO,
    OF_POLY_WINDING_POSITIVE,
    OF_POLY_WINDING_NEGATIVE,
    OF_POLY_WINDING_ABS_GEQ_TWO,
};

// The drawing style. Colour components are kept as given (0-255 scale, not
// clamped): the pipeline divides by 255 and clamps, so an alpha of 1277
// draws opaque and a negative one transparent.
struct ofStyle {
    float r = 255.0f;
    float g = 255.0f;
    float b = 255.0f;
    float a = 255.0f;
    bool fill = true;
    float lineWidth = 1.0f;
    ofPolyWindingMode polyMode = OF_POLY_WINDING_ODD;
    ofBlendMode blendingMode = OF_BLENDMODE_DISABLED;
    bool smoothing = false;
    bool antialiasing = false;
};

const ofStyle& ofGetStyle();
// Makes the style current, GL state included.
void ofSetStyle(const ofStyle& style);
void ofPushStyle();
void ofPopStyle();

void ofSetColor(int r, int g, int b, int a = 255);
void ofSetColor(const ofColor& color);
void ofSetColor(const ofColor& color, int alpha);
void ofSetColor(int gray);

void ofFill();
void ofNoFill();
void ofSetLineWidth(float width);
void ofSetPolyMode(ofPolyWindingMode mode);

void ofEnableBlendMode(ofBlendMode mode);
void ofDisableBlendMode();
ofBlendMode ofGetBlendMode();
void ofEnableAlphaBlending();
// Line smoothing; while on, shapes, line strips, text and textures are drawn
// alpha-blended whatever blend mode is in force.
void ofEnableSmoothing();
void ofEnableAntiAliasing();

// Clears the current target's colour to the colour (each component / 255).
// Targets have no depth or stencil buffer.
void ofBackground(const ofColor& color);
void ofBackground(int r, int g, int b, int a = 255);
// Clears the current target; components on the 0-255 scale.
void ofClear(float r, float g, float b, float a = 0.0f);

void ofPushMatrix();
void ofPopMatrix();
void ofTranslate(float x, float y, float z = 0.0f);

// Viewport over the whole current target (window or bound layer),
// orthographic projection, origin top left, y down.
void ofSetupScreen();
void ofSetupScreenOrtho(float width, float height);
// Size of the current drawing target: the bound layer, else the window's
// framebuffer.
int ofGetViewportWidth();
int ofGetViewportHeight();

void ofBeginShape();
void ofVertex(float x, float y);
void ofVertex(const ofPoint& p);
void ofCurveVertex(float x, float y);
void ofCurveVertex(const ofPoint& p);
void ofEndShape(bool close = false);

void ofDrawRectangle(float x, float y, float w, float h);
void ofDrawRectangle(const ofRectangle& rect);

class ofPolyline;
class ofPath;
// Polyline as a line strip (loop when closed) in the current colour.
void ofDrawPolyline(const ofPolyline& line);
// Contours filled with the winding rule (fill on) or outlined (fill off);
// with smoothing on, the outlines are one stroked mesh drawn in one call,
// the same pixels as one ofDrawPolyline each at a fraction of the cost.
void ofDrawContours(const std::vector<ofPolyline>& contours, ofPolyWindingMode mode, bool filled);
