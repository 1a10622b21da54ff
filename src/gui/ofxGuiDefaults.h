#pragma once

#include <string>

#include "ofRectangle.h"

// Look and size settings shared by every control set up afterwards. Sizes
// are read when a control is set up, so changing them later leaves existing
// controls as they are.
void ofxGuiSetDefaultWidth(int width);
void ofxGuiSetDefaultHeight(int height);
void ofxGuiSetTextPadding(int padding);
int ofxGuiGetDefaultWidth();
int ofxGuiGetDefaultHeight();
int ofxGuiGetTextPadding();

// Switches all panel text to this TrueType font. The font is loaded without
// glyph outlines; when the file cannot be loaded the font's own log line
// reports it and the GUI still uses the (then empty) font, so no text shows.
void ofxGuiSetFont(const std::string& path, int size, bool antialiased = true, bool fullCharacterSet = false,
                   int dpi = 0);

// Text in the GUI font. x is where the pen starts, the text's middle sits on
// the vertical centre of the row [rowTop, rowTop + rowHeight).
void ofxGuiDrawText(const std::string& text, float x, float rowTop, float rowHeight);
float ofxGuiGetTextWidth(const std::string& text);
// From the pen origin to the right edge of the text's visible glyphs: leading
// blanks move the glyphs right of the pen, so right-aligning by the width
// alone would push them past the row.
float ofxGuiGetTextRight(const std::string& text);
// Changes whenever ofxGuiSetFont switches the font, so measurements kept
// from an earlier font can be told apart.
int ofxGuiGetFontGeneration();

// Hit test on the half-open rectangle [x, x + width) x [y, y + height): rows
// stacked edge to edge never both claim a pixel, and a press on a control's
// very first column counts.
bool ofxGuiInside(const ofRectangle& r, float x, float y);
