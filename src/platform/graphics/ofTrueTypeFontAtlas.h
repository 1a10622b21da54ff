#pragma once

#include <vector>

// Coverage bitmaps of glyphs packed on shelves into one growing picture,
// one byte a pixel. It starts small and doubles, never past maxSide on
// either side, so a font's atlas has a bound whatever the font holds; when
// a bitmap no longer fits the owner clears it and packs again. Plain data:
// no GL (the font uploads the rows that changed).
class ofTrueTypeFontAtlas {
public:
    explicit ofTrueTypeFontAtlas(int maxSide);

    // Copies a width x height bitmap (rows `pitch` bytes apart, top row
    // first) into a free place, one pixel apart from its neighbours, and
    // answers its top-left corner. False when it cannot fit even at the
    // largest size; nothing changes then. An empty bitmap takes no place.
    bool add(int width, int height, const unsigned char* rows, int pitch, int& x, int& y);
    // Forgets every bitmap; the size stays. Places handed out before are
    // void, which generation() tells.
    void clear();

    int width() const { return width_; }
    int height() const { return height_; }
    int maxSide() const { return maxSide_; }
    const unsigned char* pixels() const { return pixels_.data(); }
    // Counts clear() calls: a place belongs to the generation it was made in.
    unsigned generation() const { return generation_; }

    // Rows written since the last call, as [first, end); `resized` when the
    // picture changed size (all of it must go up again). False when nothing
    // changed.
    bool takeChanges(int& firstRow, int& endRow, bool& resized);

private:
    struct Shelf {
        int y;
        int height;
        int x;  // next free column
    };
    bool grow();

    int maxSide_;
    int width_;
    int height_;
    std::vector<unsigned char> pixels_;
    std::vector<Shelf> shelves_;
    unsigned generation_ = 1;
    int dirtyFirst_ = 0;
    int dirtyEnd_ = 0;
    bool resized_ = true;
};
