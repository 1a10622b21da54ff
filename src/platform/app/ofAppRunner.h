#pragma once

#include <cstdint>
#include <memory>

#include "ofBaseApp.h"

enum ofWindowMode { OF_WINDOW = 0, OF_FULLSCREEN = 1 };

// Opens the one window with an OpenGL 2.1 (compatibility) context.
void ofSetupOpenGL(int width, int height, ofWindowMode mode);

// Owns the application from here on: setup once, then update, draw, the
// frame-deadline wait and the buffer swap every frame; exit exactly once;
// then the application is destroyed and the call returns.
int ofRunApp(ofBaseApp* app);
int ofRunApp(std::shared_ptr<ofBaseApp> app);

// Ends the loop as the close button does (exit runs once).
void ofExit(int status = 0);

void ofSetFrameRate(int fps);
float ofGetTargetFrameRate();
float ofGetFrameRate();  // measured
void ofSetVerticalSync(bool sync);
int ofGetWidth();
int ofGetHeight();
std::uint64_t ofGetFrameNum();
float ofGetElapsedTimef();
