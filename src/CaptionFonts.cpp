/*
 * Loads the name and affiliation fonts from one file at their two sizes through a single helper,
 * so both get identical load options.
 */
#include "CaptionFonts.h"

namespace {
void loadCaptionFont(ofTrueTypeFont& font, const std::string& path, int size) {
    // The third flag asks for glyph contours, simplified by the shared amount.
    font.load(path, size, true, true, true, kCaptionContourSimplification, 0);
}
}  // namespace

void loadCaptionFonts(ofTrueTypeFont& nameFont, ofTrueTypeFont& affiliationFont, const std::string& path) {
    loadCaptionFont(nameFont, path, kNameFontSize);
    loadCaptionFont(affiliationFont, path, kAffiliationFontSize);
}
