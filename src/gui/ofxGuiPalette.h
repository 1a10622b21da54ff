#pragma once

#include "ofColor.h"

// Every colour the panel draws with, all opaque: rows are dark grey with
// light text, so the panel reads the same over any background.
namespace ofxGuiPalette {
inline const ofColor headerBackground(22, 22, 22, 255);
inline const ofColor labelBackground(30, 30, 30, 255);
inline const ofColor rowBackground(38, 38, 38, 255);
inline const ofColor checkbox(90, 90, 90, 255);
inline const ofColor sliderBar(62, 104, 150, 255);
inline const ofColor labelName(170, 170, 170, 255);
inline const ofColor icon(200, 200, 200, 255);
// Text, a toggle's check mark and a pressed button's box.
inline const ofColor text(235, 235, 235, 255);
}  // namespace ofxGuiPalette
