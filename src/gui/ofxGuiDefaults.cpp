#include "ofxGuiDefaults.h"

#include <memory>

#include "ofTrueTypeFont.h"

namespace {

struct GuiLook {
    int width = 200;
    int height = 18;
    int padding = 4;
    std::unique_ptr<ofTrueTypeFont> font;
    // From a row's vertical centre up to the baseline, measured once per
    // font on a reference string so every row shares one baseline offset
    // whatever letters its own text has.
    float baselineOffset = 0;
    int fontGeneration = 0;
};

GuiLook& look() {
    static GuiLook instance;
    return instance;
}

}  // namespace

void ofxGuiSetDefaultWidth(int width) { look().width = width; }
void ofxGuiSetDefaultHeight(int height) { look().height = height; }
void ofxGuiSetTextPadding(int padding) { look().padding = padding; }
int ofxGuiGetDefaultWidth() { return look().width; }
int ofxGuiGetDefaultHeight() { return look().height; }
int ofxGuiGetTextPadding() { return look().padding; }

void ofxGuiSetFont(const std::string& path, int size, bool antialiased, bool fullCharacterSet, int dpi) {
    auto font = std::make_unique<ofTrueTypeFont>();
    font->load(path, size, antialiased, fullCharacterSet, false, 0.0f, dpi);
    float offset = 0;
    if (font->isLoaded()) {
        ofRectangle box = font->getStringBoundingBox("Xg", 0, 0);
        offset = box.y + box.height / 2;
    }
    look().baselineOffset = offset;
    look().font = std::move(font);
    ++look().fontGeneration;
}

void ofxGuiDrawText(const std::string& text, float x, float rowTop, float rowHeight) {
    const auto& font = look().font;
    // An unloaded font would log an error for every string of every frame.
    if (!font || !font->isLoaded() || text.empty()) return;
    font->drawString(text, x, rowTop + rowHeight / 2 - look().baselineOffset);
}

float ofxGuiGetTextWidth(const std::string& text) {
    const auto& font = look().font;
    if (!font || !font->isLoaded() || text.empty()) return 0;
    return font->getStringBoundingBox(text, 0, 0).width;
}

float ofxGuiGetTextRight(const std::string& text) {
    const auto& font = look().font;
    if (!font || !font->isLoaded() || text.empty()) return 0;
    const ofRectangle box = font->getStringBoundingBox(text, 0, 0);
    return box.x + box.width;
}

int ofxGuiGetFontGeneration() { return look().fontGeneration; }

bool ofxGuiInside(const ofRectangle& r, float x, float y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}
