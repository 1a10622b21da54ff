#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

// What of a caption text can appear in the window. A name or affiliation
// may be as long as the settings file or a dialog holds (a megabyte), and a
// drag can take the caption's origin any distance past the window's edges;
// drawing, tracing and measuring all of the text would stall every frame,
// while the window shows at most a few thousand letters. The stored text
// stays whole; only its part around the window is drawn and traced, worked
// out again whenever the caption moves.

// How far the pen moves for `code` after `previous` (0 for none), kerning
// included.
using CaptionTextAdvance = std::function<float(std::uint32_t previous, std::uint32_t code)>;

// Where the text's lines start, and where the pen stands along long lines,
// sampled every few hundred code points as far as walks have measured them,
// so that the part a window shows is found again without measuring the
// text from its start. Lines are found when it is made; samples belong to
// the font they were measured with, so a new text or font needs a new one.
struct CaptionTextIndex {
    // Code points between two samples: the most a walk measures to reach
    // the window from a sample, or to leap over what leaves the pen still.
    static constexpr std::size_t sampleSpacing = 256;
    struct Sample {
        std::size_t byte = 0;        // where the sampled code point starts
        double pen = 0;              // the pen before it
        double reach = 0;            // the furthest right the pen stood before it, -inf at the line's start
        std::uint32_t previous = 0;  // the code point before it (0 at the line's start)
        bool moves = false;          // a code point from here to the next sample moves the pen
    };
    std::size_t lineCount = 1;
    std::vector<std::size_t> lineStarts;  // of every 64th line
    // Lines measured past their first sample spacing: a sample at every
    // multiple of it, then one at the line's end once measured that far.
    std::unordered_map<std::size_t, std::vector<Sample>> samples;
};

CaptionTextIndex indexCaptionText(const std::string& text);

// The window in the text's own coordinates: the first line's pen starts at
// the origin on its baseline, x to the right, y down, lines a line height
// apart going down (drawn text) or, with `linesUpToo`, either way (a name's
// outlines stack up while its drawn lines stack down).
struct CaptionTextView {
    float left = 0, top = 0, width = 0, height = 0;
    bool linesUpToo = false;
};
bool operator==(const CaptionTextView& a, const CaptionTextView& b);
bool operator!=(const CaptionTextView& a, const CaptionTextView& b);

// A line's kept code points, drawn from pen x `x` (kerning with what was
// left out before them included) on line `line` (0 the first).
struct CaptionTextLine {
    std::size_t line = 0;
    float x = 0;
    std::string text;
};
bool operator==(const CaptionTextLine& a, const CaptionTextLine& b);

struct CaptionTextBound {
    std::vector<CaptionTextLine> lines;  // in text order; lines with nothing kept are left out
    std::size_t length = 0;              // code points kept
    // Something that moves the pen was left out past the span's end, by the
    // per-line limit or in lines after kept ones: the text is longer than
    // the window shows.
    bool cut = false;
    CaptionTextView view;  // what the part was worked out for
};

// The part of the text that can appear in `view`; measuring it fills in
// the text's index.
//
// Kept is the span that could reach into the window, widened toward the
// lines' start by up to one window, and never short of the first window
// from their start (the span with the caption's origin inside the window).
// So a text no wider or taller than the window keeps all of it, and with it
// its outlines' point count, wherever a drag takes it, unless all of it is
// a window or more out of sight; only a longer text follows the caption. A
// code point is kept from where its pen (before or after it) comes within a
// line height of the span's start, while the pen stands short of the span's
// end plus one line height (a glyph starting beyond cannot reach back in);
// lines likewise, by their baselines. Per line, at most one code point that
// moves the pen per eighth of a line height of the span's width is kept,
// and at most eight in a row that leave the pen where it stands (combining
// marks, codes the font lacks): more would only stack on the same spot, so
// leaving them out is no cut. Lines left out are a cut only when they hold
// more than their line feeds, and what lies before the span is left out
// without being one. Once the index holds what lies before the window the
// work is bounded by what is kept, not by the text's length; a stretch is
// measured the first time a walk passes it. Kept code points are written
// afresh as UTF-8 (bytes that were no UTF-8 become U+FFFD, as drawing
// shows them). A line height that is not positive (a font that is not
// loaded) keeps the text whole as line 0: nothing of it is drawn.
CaptionTextBound boundCaptionText(const std::string& text, CaptionTextIndex& index, const CaptionTextView& view,
                                  float lineHeight, const CaptionTextAdvance& advance);

// The kept lines, as many line feeds apart as they are lines apart.
std::string captionTextShown(const CaptionTextBound& bound);

// Code points of UTF-8 text (what drawing counts as characters).
std::size_t captionTextLength(const std::string& text);
