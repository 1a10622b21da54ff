#pragma once

#include <cstdint>
#include <functional>
#include <string>

// What of a caption text can appear in the window. A name or affiliation
// may be as long as the settings file or a dialog holds (a megabyte);
// drawing, tracing and measuring all of it would stall every frame, while
// the window shows at most a few thousand letters. The stored text stays
// whole; only its visible part is drawn and traced.

struct CaptionTextBound {
    std::string text;  // the visible part; the text itself when nothing is cut
    bool cut = false;
};

// Lines (split at "\n") are laid out from a pen at x = 0; `advance(previous,
// code)` is how far the pen moves for a code point (kerning included). A
// line keeps its code points while the pen stands short of the window's
// width plus one line height (a glyph starting beyond that cannot reach back
// in), and at most one code point per eighth of a line height of width, so
// code points that do not move the pen (combining marks, codes the font
// lacks) stay bounded too. At most height / lineHeight + 2 lines are kept,
// which covers lines stacked up or down from a caption origin inside the
// window. The work done is bounded by what is kept, not by the text's
// length. A line that is cut has its kept code points written afresh as
// UTF-8 (bytes that were no UTF-8 become U+FFFD, as drawing shows them). A
// line height that is not positive (a font that is not loaded) keeps the
// text as it is: nothing of it is drawn.
CaptionTextBound boundCaptionText(const std::string& text, float width, float height, float lineHeight,
                                  const std::function<float(std::uint32_t previous, std::uint32_t code)>& advance);

// Code points of UTF-8 text (what drawing counts as characters).
std::size_t captionTextLength(const std::string& text);
