#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ofPath.h"
#include "ofRectangle.h"

// A TrueType font on FreeType. Every code point the file holds can be
// drawn, measured and outlined: a glyph is loaded (rasterised into a growing
// atlas and, when asked, flattened into contours) the first time a text
// needs it, so drawing cached glyphs costs one draw call a string. Glyph
// bitmaps and the atlas are bounded by the size asked for, whatever the
// file says. Copies share the loaded font and its glyphs. Loading needs no
// GL context; drawing does.
class ofTrueTypeFont {
public:
    ofTrueTypeFont();
    ~ofTrueTypeFont();
    ofTrueTypeFont(const ofTrueTypeFont&);
    ofTrueTypeFont& operator=(const ofTrueTypeFont&);

    // fontSize in points at `dpi` (0 means 96). The character set, codes
    // 32-255 (full) or 32-127, is loaded up front; every other code point the
    // font holds follows on demand. Unloads what it held first; logs an error
    // and returns false when the file cannot be used.
    bool load(const std::string& path, int fontSize, bool antialiased = true, bool fullCharacterSet = true,
              bool makeContours = false, float simplifyAmount = 0.3f, int dpi = 0);
    bool isLoaded() const;
    void unload();

    // Baseline at y, pen starting at x; a line feed goes down one line
    // height. Drawn in the current colour, alpha-blended.
    void drawString(const std::string& text, float x, float y) const;
    // Box spanned by the glyph quads drawString would draw (y down with
    // vflip). Empty text: width and height 0 at (x, y).
    ofRectangle getStringBoundingBox(const std::string& text, float x, float y, bool vflip = true) const;
    float stringWidth(const std::string& text) const;
    float stringHeight(const std::string& text) const;

    float getLineHeight() const;
    void setLineHeight(float height);
    float getLetterSpacing() const;
    void setLetterSpacing(float spacing);
    float getSpaceSize() const;
    int getSize() const;
    // Code points the font maps to a glyph.
    int getNumCharacters() const;
    // Whether the font has a glyph for the code point (false when unloaded).
    bool hasGlyph(std::uint32_t codePoint) const;
    // How far the pen moves for `code` when it follows `previous` (0 for
    // none): the kerning between them and the code's advance, times the
    // letter spacing, as drawString lays them out. 0 for codes below 32 and
    // code points the font lacks.
    float getPenAdvance(std::uint32_t previous, std::uint32_t code) const;
    // Bytes the glyph atlas holds now (one a pixel); 0 when unloaded.
    std::size_t getAtlasBytes() const;

    // One filled (or outline-only) path per drawable glyph, placed at its pen
    // position; y down with vflip. Line feeds move the pen UP a line height;
    // other codes below 32 and code points the font lacks add nothing.
    // Needs contours loaded; an unloaded font logs an error and gives none.
    std::vector<ofPath> getStringAsPoints(const std::string& text, bool vflip = true, bool filled = true) const;

    struct Data;

private:
    std::shared_ptr<Data> data_;
    float lineHeight_ = 0.0f;
    float letterSpacing_ = 1.0f;
    // An unloaded font is drawn every frame; its error is worth one line
    // per failed load, not one per draw (one bit per operation).
    mutable unsigned notAllocatedReported_ = 0;
    void reportNotAllocated(unsigned operationBit, const char* operation) const;
};

// UTF-8 text as code points; bytes that are not UTF-8 (cut or overlong
// sequences, surrogates, values past U+10FFFF) become U+FFFD.
std::vector<unsigned int> ofUTF8ToCodePoints(const std::string& text);
// The code point that starts at byte `pos` (below the text's size), read as
// ofUTF8ToCodePoints reads it; `pos` moves past the bytes it took.
std::uint32_t ofUTF8NextCodePoint(const std::string& text, std::size_t& pos);
// One code point as UTF-8 (U+FFFD for a value that is no character).
std::string ofUTF8FromCodePoint(std::uint32_t codePoint);
