/*
 * Loads a TrueType face through FreeType and turns text into textured glyph quads or outline
 * paths. load builds one shared Data holding the library, the face, a clip box derived from the
 * size and a shelf atlas, then preloads the basic character set. Data::glyph caches each code
 * point's metrics on first use, and Data::place rasterises its bitmap into the atlas when a string
 * first draws it. layout walks UTF-8 text into pen positions for both drawString and
 * getStringBoundingBox. Before each draw, upload sends only the changed atlas rows to a GL_ALPHA
 * texture; a full atlas is drawn, cleared and refilled partway through a string.
 */
#include "ofTrueTypeFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BITMAP_H

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <unordered_map>

#include "ofGLState.h"
#include "ofGlyphOutline.h"
#include "ofLog.h"
#include "ofTexture.h"
#include "ofTrueTypeFontAtlas.h"

namespace {

// Lets unique_ptr release the FreeType library; a null handle is skipped, so a Data whose
// initialisation failed can still be destroyed.
struct LibraryDeleter {
    void operator()(FT_Library lib) const {
        if (lib) FT_Done_FreeType(lib);
    }
};
struct FaceDeleter {
    void operator()(FT_Face face) const {
        if (face) FT_Done_Face(face);
    }
};
using Library = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryDeleter>;
using Face = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceDeleter>;

// A glyph of the font, loaded when the text first needs it.
struct Glyph {
    // FreeType glyph index, used to reload the outline when rasterising and as the kerning key;
    // never 0, because load returns null for index 0.
    FT_UInt index = 0;
    // Pen advance in pixels, from FreeType's 26.6 fixed point divided by 64 (640 becomes 10 px).
    float advance = 0.0f;
    int left = 0;  // bitmap box: left edge from the pen
    int top = 0;   // top row above the baseline
    int width = 0;
    int height = 0;
    std::vector<ofPolyline> contours;  // y down, baseline at 0, pen at 0
    // Where its bitmap lies in the atlas, valid while the atlas is still in
    // the generation it was placed in (0: not placed).
    mutable unsigned atlasGeneration = 0;
    mutable int atlasX = 0;
    mutable int atlasY = 0;
};

// One glyph's screen rectangle and the atlas pixel where its bitmap starts; drawQuads derives
// texture coordinates from both, so the rectangle's size must equal the bitmap's size in texels.
struct Quad {
    float x0, y0, x1, y1;  // y down
    int ax, ay;            // atlas pixel of the top-left corner
};

}  // namespace

// State shared by every copy of a font through the shared_ptr; the cache, atlas, texture and
// scratch are mutable so const draw and measure calls can fill them.
struct ofTrueTypeFont::Data {
    Library library;
    Face face;
    int size = 0;
    bool antialiased = true;
    bool hasContours = false;
    float simplifyAmount = 0.0f;
    bool hasKerning = false;
    float lineHeight = 0.0f;
    int characterCount = 0;
    // Bitmaps are kept to this box around the pen (pixels, y up): a few em
    // each way, so no glyph of any font can ask for a huge bitmap.
    int clipLeft = 0, clipRight = 0, clipBottom = 0, clipTop = 0;
    // Set by the first clipped glyph, so each load warns at most once.
    mutable bool toldClipped = false;

    // Null entries are stored too, so a code point the font lacks is looked up in FreeType once
    // rather than on every draw.
    mutable std::unordered_map<std::uint32_t, std::unique_ptr<Glyph>> glyphs;  // null: the font lacks it
    mutable std::unique_ptr<ofTrueTypeFontAtlas> atlas;
    mutable std::unique_ptr<ofTexture> texture;
    // Reused rasterising buffer of width*height bytes for the glyph rasterised last; place copies
    // it into the atlas right after rasterise fills it.
    mutable std::vector<unsigned char> scratch;

    // The glyph for a code point, loaded on first use; null when the font
    // has none (or it cannot be loaded).
    const Glyph* glyph(std::uint32_t code) const {
        auto found = glyphs.find(code);
        if (found != glyphs.end()) return found->second.get();
        std::unique_ptr<Glyph> loaded = load(code);
        const Glyph* g = loaded.get();
        // The pointer taken before the move stays valid because the map owns the Glyph through
        // unique_ptr: rehashing moves the pointer, not the Glyph.
        glyphs.emplace(code, std::move(loaded));
        return g;
    }

    float kerning(FT_UInt left, FT_UInt right) const {
        // Index 0 stands for no previous glyph (text start, or after a line feed) and gives no
        // kerning.
        if (!hasKerning || left == 0 || right == 0) return 0.0f;
        FT_Vector delta{0, 0};
        if (FT_Get_Kerning(face.get(), left, right, FT_KERNING_UNFITTED, &delta) != 0) return 0.0f;
        // Unfitted kerning comes in 26.6 units, so -128 becomes -2 px.
        return static_cast<float>(delta.x) / 64.0f;
    }

    // Makes sure the glyph's bitmap is in the atlas as it is now. False when
    // the atlas is full: the caller draws what it has, clears and retries.
    bool place(const Glyph& g) const {
        // Empty boxes, such as a space's, need no atlas space. A glyph already placed in the
        // current generation is reused. After atlas->clear() the generation changes, so every
        // glyph is placed again.
        if (g.width == 0 || g.height == 0 || g.atlasGeneration == atlas->generation()) return true;
        if (!rasterise(g)) return true;  // nothing to show, nothing to place
        // The pitch equals the width because scratch is tightly packed; on success add writes the
        // glyph's atlas corner straight into atlasX and atlasY.
        if (!atlas->add(g.width, g.height, scratch.data(), g.width, g.atlasX, g.atlasY)) return false;
        g.atlasGeneration = atlas->generation();
        return true;
    }

private:
    // No hinting and no embedded bitmaps, so a glyph comes as a scalable outline that load
    // measures and rasterise renders the same way.
    static constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

    std::unique_ptr<Glyph> load(std::uint32_t code) const {
        FT_Face f = face.get();
        const FT_UInt index = FT_Get_Char_Index(f, code);
        // Index 0 is FreeType's missing glyph; returning null makes glyph() cache the absence.
        if (index == 0) return nullptr;
        if (FT_Load_Glyph(f, index, kLoadFlags) != 0) return nullptr;
        auto g = std::make_unique<Glyph>();
        g->index = index;
        g->advance = static_cast<float>(f->glyph->advance.x) / 64.0f;
        // A glyph that is not an outline keeps only its advance: width and height stay 0, so
        // layout moves the pen but draws nothing.
        if (f->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return g;
        FT_Outline& outline = f->glyph->outline;
        if (hasContours) g->contours = ofGlyphContours(&outline, simplifyAmount);
        FT_BBox box;
        // The control box is in 26.6 units; floor and ceil widen it to whole pixels, so an xMin of
        // -70 gives floor(-1.09) = -2.
        FT_Outline_Get_CBox(&outline, &box);
        long x0 = static_cast<long>(std::floor(static_cast<double>(box.xMin) / 64.0));
        long x1 = static_cast<long>(std::ceil(static_cast<double>(box.xMax) / 64.0));
        long y0 = static_cast<long>(std::floor(static_cast<double>(box.yMin) / 64.0));
        long y1 = static_cast<long>(std::ceil(static_cast<double>(box.yMax) / 64.0));
        // Clipping to the box set in load keeps every bitmap within 4 em by 4 em, whatever the
        // outline's extent.
        if (x0 < clipLeft || x1 > clipRight || y0 < clipBottom || y1 > clipTop) {
            if (!toldClipped) {
                toldClipped = true;
                ofLogWarning("ofTrueTypeFont") << "glyphs reaching beyond " << (clipRight - clipLeft)
                                               << " px are cut to that size (first: U+" << hexCode(code) << ")";
            }
            x0 = std::max<long>(x0, clipLeft);
            x1 = std::min<long>(x1, clipRight);
            y0 = std::max<long>(y0, clipBottom);
            y1 = std::min<long>(y1, clipTop);
        }
        // A glyph lying wholly outside the box, or with an empty outline, keeps width and height
        // 0.
        if (x1 > x0 && y1 > y0) {
            g->left = static_cast<int>(x0);
            // top is the box's upper edge above the baseline (y up); layout subtracts it from the
            // y-down pen to get the bitmap's top row.
            g->top = static_cast<int>(y1);
            g->width = static_cast<int>(x1 - x0);
            g->height = static_cast<int>(y1 - y0);
        }
        return g;
    }

    // Renders the glyph's outline into `scratch` (one byte a pixel, top row
    // first) within its box, which may cut it.
    bool rasterise(const Glyph& g) const {
        FT_Face f = face.get();
        if (FT_Load_Glyph(f, g.index, kLoadFlags) != 0 || f->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
        FT_Outline& outline = f->glyph->outline;
        // Moves the box's bottom-left corner (left, top - height) to the origin, so a bitmap of
        // width by height covers exactly the box; anything outside the box is cut.
        FT_Outline_Translate(&outline, -static_cast<FT_Pos>(g.left) * 64, -static_cast<FT_Pos>(g.top - g.height) * 64);
        const std::size_t count = static_cast<std::size_t>(g.width) * g.height;
        FT_Bitmap target;
        FT_Bitmap_Init(&target);
        target.rows = static_cast<unsigned>(g.height);
        target.width = static_cast<unsigned>(g.width);
        std::vector<unsigned char> mono;
        if (antialiased) {
            // Zeroed so that pixels the outline leaves untouched read as transparent.
            scratch.assign(count, 0);
            target.pitch = g.width;
            target.pixel_mode = FT_PIXEL_MODE_GRAY;
            target.num_grays = 256;
            target.buffer = scratch.data();
        } else {
            // One bit a pixel, with each row rounded up to whole bytes: a width of 10 gives a
            // pitch of 2.
            mono.assign(static_cast<std::size_t>((g.width + 7) / 8) * g.height, 0);
            target.pitch = (g.width + 7) / 8;
            target.pixel_mode = FT_PIXEL_MODE_MONO;
            target.num_grays = 2;
            target.buffer = mono.data();
        }
        // A positive pitch makes the first row the top, which matches the atlas's top-row-first
        // order.
        if (FT_Outline_Get_Bitmap(library.get(), &outline, &target) != 0) return false;
        if (!antialiased) {
            scratch.assign(count, 0);
            // Expands the bits, most significant first, into bytes of 0 or 255, so the atlas holds
            // one coverage byte a pixel in both modes; column 10 reads byte 1 under mask 0x80 >>
            // 2.
            for (int row = 0; row < g.height; ++row)
                for (int col = 0; col < g.width; ++col)
                    if (mono[row * target.pitch + (col >> 3)] & (0x80 >> (col & 7)))
                        scratch[static_cast<std::size_t>(row) * g.width + col] = 255;
        }
        return true;
    }

    // Prints at least four uppercase hex digits, as in U+0041.
    static std::string hexCode(std::uint32_t code) {
        char text[16];
        std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(code));
        return text;
    }
};

namespace {

// Walks the text as drawString lays it out (pen from (x, y) on the
// baseline, y down, line feeds down one line height) and hands each glyph
// that has a bitmap, with its top-left corner, to `each`.
template <class Each>
void layout(const ofTrueTypeFont::Data& d, const std::string& text, float x, float y, float lineHeight,
            float letterSpacing, Each&& each) {
    float penX = x, penY = y;
    FT_UInt previous = 0;
    for (std::uint32_t code : ofUTF8ToCodePoints(text)) {
        if (code == '\n') {
            penX = x;
            penY += lineHeight;
            previous = 0;
            continue;
        }
        // Other control codes are dropped without resetting previous, so kerning still applies
        // across them.
        if (code < 32) continue;
        const Glyph* g = d.glyph(code);
        if (!g) continue;
        // letterSpacing scales kerning and advance alike: an advance of 10 px at spacing 1.5 moves
        // the pen 15 px.
        penX += d.kerning(previous, g->index) * letterSpacing;
        // Passes the top-left corner in y-down space: pen (50, 100) with left 1 and top 12 puts
        // the bitmap at (51, 88).
        if (g->width > 0 && g->height > 0)
            each(*g, penX + static_cast<float>(g->left), penY - static_cast<float>(g->top));
        penX += g->advance * letterSpacing;
        previous = g->index;
    }
}

}  // namespace

// pos must be below text.size(), because the lead byte is read unchecked.
std::uint32_t ofUTF8NextCodePoint(const std::string& text, std::size_t& pos) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    const std::size_t i = pos;
    const unsigned char c = s[i];
    int extra = 0;
    unsigned cp = 0;
    // The smallest value each length may encode; anything less is overlong, so E0 80 80 (value 0)
    // is rejected.
    unsigned least = 0;
    // Chooses the length from the lead byte: C2–DF starts two bytes, E0–EF three, F0–F4 four. C0,
    // C1, F5 and above and stray continuation bytes each give a single U+FFFD.
    if (c < 0x80) { cp = c; }
    else if (c >= 0xC2 && c <= 0xDF) { cp = c & 0x1F; extra = 1; least = 0x80; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; least = 0x800; }
    else if (c >= 0xF0 && c <= 0xF4) { cp = c & 0x07; extra = 3; least = 0x10000; }
    else { pos = i + 1; return 0xFFFD; }
    bool ok = true;
    int k = 1;
    for (; k <= extra; ++k) {
        // A missing or non-continuation byte stops decoding at k, leaving that byte to start the
        // next code point: E2 82 41 yields U+FFFD, then 'A'.
        if (i + k >= n || (s[i + k] & 0xC0) != 0x80) { ok = false; break; }
        cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not
    // characters: one replacement for the bytes read so far.
    if (ok && (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    // After a cut sequence, k is the offset of the bad byte; after a range failure the loop has
    // ended with k = extra + 1, so the whole sequence is consumed.
    if (!ok) {
        pos = i + static_cast<std::size_t>(k);
        return 0xFFFD;
    }
    pos = i + static_cast<std::size_t>(extra) + 1;
    return cp;
}

std::vector<unsigned int> ofUTF8ToCodePoints(const std::string& text) {
    std::vector<unsigned int> out;
    // There is at most one code point per byte, so reserving the byte count avoids regrowth.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) out.push_back(ofUTF8NextCodePoint(text, i));
    return out;
}

std::string ofUTF8FromCodePoint(std::uint32_t cp) {
    // Out-of-range values and surrogates are written as U+FFFD, which takes three bytes.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // For example, U+20AC gives E2 82 AC.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

ofTrueTypeFont::ofTrueTypeFont() = default;
ofTrueTypeFont::~ofTrueTypeFont() = default;
// Copies share Data through the shared_ptr, so glyphs and atlas space filled by one copy serve all
// of them; line height, letter spacing and the error bits belong to each copy.
ofTrueTypeFont::ofTrueTypeFont(const ofTrueTypeFont&) = default;
ofTrueTypeFont& ofTrueTypeFont::operator=(const ofTrueTypeFont&) = default;

// Drops this copy's reference to Data and resets its own settings and error bits, so a later
// failed call reports again.
void ofTrueTypeFont::unload() {
    data_.reset();
    notAllocatedReported_ = 0;
    lineHeight_ = 0.0f;
    letterSpacing_ = 1.0f;
}

void ofTrueTypeFont::reportNotAllocated(unsigned operationBit, const char* operation) const {
    // One bit per operation (drawString 1, getStringAsPoints 2), so each one logs once until
    // unload.
    if (notAllocatedReported_ & operationBit) return;
    notAllocatedReported_ |= operationBit;
    ofLogError("ofTrueTypeFont") << operation << "(): font not allocated";
}

bool ofTrueTypeFont::isLoaded() const { return data_ != nullptr; }

bool ofTrueTypeFont::load(const std::string& path, int fontSize, bool antialiased, bool fullCharacterSet,
                          bool makeContours, float simplifyAmount, int dpi) {
    unload();
    if (dpi <= 0) dpi = 96;
    auto d = std::make_shared<Data>();
    FT_Library lib = nullptr;
    // On each early return, d and its unique_ptr members free whatever was created so far.
    if (FT_Init_FreeType(&lib) != 0) {
        ofLogError("ofTrueTypeFont") << "load(): couldn't initialize FreeType";
        return false;
    }
    d->library.reset(lib);
    FT_Face face = nullptr;
    // A non-positive size is rejected here with the same message as an unreadable file.
    if (fontSize <= 0 || FT_New_Face(lib, path.c_str(), 0, &face) != 0) {
        ofLogError("ofTrueTypeFont") << "load(): couldn't create a font from \"" << path << "\"";
        return false;
    }
    d->face.reset(face);
    // Sizes are 26.6 fixed point, hence the * 64; 12 pt at 96 dpi gives 16 ppem.
    if (FT_Set_Char_Size(face, FT_F26Dot6{fontSize} * 64, FT_F26Dot6{fontSize} * 64, static_cast<FT_UInt>(dpi), static_cast<FT_UInt>(dpi)) != 0) {
        ofLogError("ofTrueTypeFont") << "load(): couldn't set size " << fontSize << " for \"" << path << "\"";
        return false;
    }
    d->size = fontSize;
    d->antialiased = antialiased;
    d->hasContours = makeContours;
    d->simplifyAmount = simplifyAmount;
    d->hasKerning = FT_HAS_KERNING(face);
    // Line height in pixels from the size's 26.6 metrics; it is the default step for line feeds
    // until setLineHeight changes this copy's value.
    d->lineHeight = static_cast<float>(face->size->metrics.height) / 64.0f;
    FT_UInt index = 0;
    // Counts every character code the face's charmap maps to a glyph; a returned index of 0 ends
    // the walk.
    for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0; code = FT_Get_Next_Char(face, code, &index))
        ++d->characterCount;

    // Bounds from the size asked for, not from the file: a bitmap keeps
    // within four em each way of the pen, and the atlas within a side that
    // holds at least a few dozen such bitmaps (at most 4096).
    const int em = std::clamp<int>(face->size->metrics.y_ppem, 1, 1024);
    // Worked through for em 16: left -16, right 48, bottom -24, top 40. That is a 64 by 64 box
    // with the baseline 24 px above its bottom edge.
    d->clipLeft = -em;
    d->clipRight = 3 * em;
    d->clipBottom = -(3 * em) / 2;
    d->clipTop = d->clipBottom + 4 * em;
    // Doubles from 256 until it reaches 32 em or 4096: em 16 gives 512, and em 100 stops at 4096.
    int side = 256;
    while (side < 8 * 4 * em && side < 4096) side *= 2;
    // The atlas starts small and grows toward this side as glyphs arrive.
    d->atlas = std::make_unique<ofTrueTypeFontAtlas>(side);
    // The character set up front, as the fonts always had it, so the first
    // frames draw without loading; everything else as the texts ask for it.
    const std::uint32_t preloaded = fullCharacterSet ? 255 : 127;
    // Each preloaded glyph is rasterised into the atlas now. A false from place (atlas full) is
    // ignored; that glyph is placed again when a string needs it.
    for (std::uint32_t code = 32; code <= preloaded; ++code)
        if (const Glyph* g = d->glyph(code)) d->place(*g);

    // data_ is set only after every step has succeeded, so a failed load leaves the font unloaded.
    data_ = std::move(d);
    lineHeight_ = data_->lineHeight;
    return true;
}

namespace {

// Sends the atlas rows that changed since the last upload to the texture.
void upload(const ofTrueTypeFont::Data& d) {
    int first = 0, end = 0;
    bool resized = false;
    // The texture is made on the first draw, which has a GL context; load never touches GL.
    if (!d.texture) {
        d.texture = std::make_unique<ofTexture>();
        resized = true;
    }
    bool whole = false;
    // takeChanges empties the atlas's record of changes, so each change is sent only once; a new
    // texture is filled even when nothing is marked.
    if (!d.atlas->takeChanges(first, end, whole) && !resized) return;
    const ofTrueTypeFontAtlas& a = *d.atlas;
    // A new texture or a grown atlas needs a full loadData, because the texture's size must
    // change; otherwise only the changed rows are replaced.
    if (resized || whole || !d.texture->isAllocated()) {
        d.texture->loadData(a.pixels(), a.width(), a.height(), GL_ALPHA);
        return;
    }
    ofgl::TextureBindingScope binding(d.texture->getTextureId());
    ofgl::UnpackScope rows;
    // Replaces full-width rows first to end - 1; row first starts first * width bytes into the
    // atlas, which stores one byte a pixel.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, a.width(), end - first, GL_ALPHA, GL_UNSIGNED_BYTE,
                    a.pixels() + static_cast<std::size_t>(first) * a.width());
}

// Draws glyph quads from the atlas in the current colour, alpha-blended
// whatever mode is in force.
void drawQuads(const ofTrueTypeFont::Data& d, const std::vector<Quad>& quads) {
    if (quads.empty()) return;
    // Uploads first, so that glyphs placed since the last draw have their bitmaps in the texture.
    upload(d);
    const float iw = 1.0f / static_cast<float>(d.atlas->width());
    const float ih = 1.0f / static_cast<float>(d.atlas->height());
    std::vector<float> vertices;
    std::vector<float> texCoords;
    vertices.reserve(quads.size() * 8);
    texCoords.reserve(quads.size() * 8);
    for (const Quad& q : quads) {
        const float u0 = q.ax * iw, v0 = q.ay * ih;
        // Texture coordinates span the quad's size in texels from its atlas corner: an atlas 256
        // wide, ax 1 and width 10 give u from 1/256 to 11/256.
        const float u1 = (q.ax + (q.x1 - q.x0)) * iw, v1 = (q.ay + (q.y1 - q.y0)) * ih;
        vertices.insert(vertices.end(), {q.x0, q.y0, q.x1, q.y0, q.x1, q.y1, q.x0, q.y1});
        texCoords.insert(texCoords.end(), {u0, v0, u1, v0, u1, v1, u0, v1});
    }

    // Glyphs are alpha-blended whatever blend mode the caller has set.
    ofgl::BlendScope blend(ofgl::BlendScope::Alpha);
    ofgl::TextureDrawScope texturing(d.texture->getTextureId());
    ofgl::ClientArraysScope arrays;
    ofgl::applyColor();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices.data());
    glTexCoordPointer(2, GL_FLOAT, 0, texCoords.data());
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(quads.size() * 4));
}

}  // namespace

// Lays out the glyphs, places each in the atlas and collects their quads, so a whole string takes
// one drawQuads call unless the atlas fills partway through.
void ofTrueTypeFont::drawString(const std::string& text, float x, float y) const {
    if (!data_) {
        reportNotAllocated(1u, "drawString");
        return;
    }
    const Data& d = *data_;
    std::vector<Quad> quads;
    layout(d, text, x, y, lineHeight_, letterSpacing_, [&](const Glyph& g, float gx, float gy) {
        if (!d.place(g)) {
            // The atlas is full: draw what is laid out so far from it, then
            // start it afresh for the rest of the text.
            drawQuads(d, quads);
            quads.clear();
            d.atlas->clear();
            // A glyph that fails to fit even a freshly cleared atlas is skipped.
            if (!d.place(g)) return;
        }
        // atlasX and atlasY are read after place, so they hold this generation's position.
        quads.push_back({gx, gy, gx + g.width, gy + g.height, g.atlasX, g.atlasY});
    });
    drawQuads(d, quads);
}

ofRectangle ofTrueTypeFont::getStringBoundingBox(const std::string& text, float x, float y, bool vflip) const {
    if (!data_) return ofRectangle(x, y, 0, 0);
    // any marks the first glyph, whose box seeds the extremes in place of the zeros.
    bool any = false;
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    layout(*data_, text, x, y, lineHeight_, letterSpacing_, [&](const Glyph& g, float gx, float gy) {
        const float gx1 = gx + static_cast<float>(g.width), gy1 = gy + static_cast<float>(g.height);
        if (!any) {
            minX = gx, maxX = gx1, minY = gy, maxY = gy1;
            any = true;
            return;
        }
        minX = std::min(minX, gx);
        maxX = std::max(maxX, gx1);
        minY = std::min(minY, gy);
        maxY = std::max(maxY, gy1);
    });
    if (!any) return ofRectangle(x, y, 0, 0);
    if (!vflip) {
        // y up: mirror the layout about the first baseline.
        const float top = 2.0f * y - maxY;
        const float bottom = 2.0f * y - minY;
        minY = top;
        maxY = bottom;
    }
    return ofRectangle(minX, minY, maxX - minX, maxY - minY);
}

// Width of the ink box laid out from the origin, not the sum of advances; a string of only spaces
// has no bitmaps and measures 0.
float ofTrueTypeFont::stringWidth(const std::string& text) const { return getStringBoundingBox(text, 0, 0).width; }
float ofTrueTypeFont::stringHeight(const std::string& text) const { return getStringBoundingBox(text, 0, 0).height; }

float ofTrueTypeFont::getLineHeight() const { return lineHeight_; }
void ofTrueTypeFont::setLineHeight(float height) { lineHeight_ = height; }
float ofTrueTypeFont::getLetterSpacing() const { return letterSpacing_; }
void ofTrueTypeFont::setLetterSpacing(float spacing) { letterSpacing_ = spacing; }
int ofTrueTypeFont::getSize() const { return data_ ? data_->size : 0; }
int ofTrueTypeFont::getNumCharacters() const { return data_ ? data_->characterCount : 0; }

bool ofTrueTypeFont::hasGlyph(std::uint32_t codePoint) const {
    return data_ && data_->glyph(codePoint) != nullptr;
}

float ofTrueTypeFont::getPenAdvance(std::uint32_t previous, std::uint32_t code) const {
    if (!data_ || code < 32) return 0.0f;
    const Glyph* g = data_->glyph(code);
    if (!g) return 0.0f;
    // A previous code below 32 counts as no previous glyph, which matches layout's reset after a
    // line feed.
    const Glyph* before = previous >= 32 ? data_->glyph(previous) : nullptr;
    return (data_->kerning(before ? before->index : 0, g->index) + g->advance) * letterSpacing_;
}

std::size_t ofTrueTypeFont::getAtlasBytes() const {
    if (!data_) return 0;
    // The atlas grows as glyphs are placed, so this value can rise after drawing.
    return static_cast<std::size_t>(data_->atlas->width()) * data_->atlas->height();
}

float ofTrueTypeFont::getSpaceSize() const {
    // The space's raw advance, not scaled by letter spacing.
    const Glyph* g = data_ ? data_->glyph(' ') : nullptr;
    return g ? g->advance : 0.0f;
}

std::vector<ofPath> ofTrueTypeFont::getStringAsPoints(const std::string& text, bool vflip, bool filled) const {
    std::vector<ofPath> paths;
    if (!data_) {
        reportNotAllocated(2u, "getStringAsPoints");
        return paths;
    }
    // Contours exist only when load was given makeContours.
    if (!data_->hasContours) {
        ofLogError("ofTrueTypeFont") << "getStringAsPoints(): font loaded without contours";
        return paths;
    }
    float penX = 0.0f, penY = 0.0f;
    FT_UInt previous = 0;
    for (std::uint32_t code : ofUTF8ToCodePoints(text)) {
        if (code == '\n') {
            // Unlike drawString, the outlines' next line goes up.
            penX = 0.0f;
            penY += vflip ? -lineHeight_ : lineHeight_;
            previous = 0;
            continue;
        }
        if (code < 32) continue;
        const Glyph* g = data_->glyph(code);
        if (!g) continue;
        penX += data_->kerning(previous, g->index) * letterSpacing_;
        // Spaces still advance the pen but yield no path.
        if (code != ' ') {
            ofPath path;
            path.setFilled(filled);
            // Odd winding makes inner contours, such as the counter of 'o', fill as holes.
            path.setPolyWindingMode(OF_POLY_WINDING_ODD);
            for (const ofPolyline& contour : g->contours) {
                const auto& pts = contour.getVertices();
                for (std::size_t i = 0; i < pts.size(); ++i) {
                    // Contours are stored y down; without vflip, y is negated so the outline reads
                    // y up.
                    const ofPoint p(pts[i].x, vflip ? pts[i].y : -pts[i].y);
                    if (i == 0) path.moveTo(p); else path.lineTo(p);
                }
                path.close();
            }
            // Contours sit at pen 0, so translating by the pen places the glyph.
            path.translate(ofPoint(penX, penY));
            paths.push_back(std::move(path));
        }
        penX += g->advance * letterSpacing_;
        previous = g->index;
    }
    return paths;
}
