#pragma once

#include <string>

#include "ofTrueTypeFont.h"

// The caption's two fonts, loaded from one file with glyph contours, since
// the name is traced along its outlines. Start-up and a dropped font file
// load them the same way.

constexpr int kNameFontSize = 64;
constexpr int kAffiliationFontSize = 18;
constexpr float kCaptionContourSimplification = 0.3f;

void loadCaptionFonts(ofTrueTypeFont& nameFont, ofTrueTypeFont& affiliationFont, const std::string& path);
