#include "ofTrueTypeFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

#include "ofGLState.h"
#include "ofLog.h"
#include "ofTexture.h"

namespace {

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

struct Glyph {
    FT_UInt index = 0;
    float advance = 0.0f;
    int left = 0;  // bitmap offset from the pen
    int top = 0;   // bitmap top above the baseline
    int width = 0;
    int height = 0;
    int atlasX = 0;
    int atlasY = 0;
    std::vector<ofPolyline> contours;  // y down, baseline at 0, pen at 0
};

struct Quad {
    float x0, y0, x1, y1;  // y down
    float u0, v0, u1, v1;
};

// Flattens FreeType outlines into closed polylines (y down, pixels).
struct OutlineSink {
    std::vector<ofPolyline> contours;
    ofPoint last;

    static ofPoint toPoint(const FT_Vector* v) {
        return {static_cast<float>(v->x) / 64.0f, -static_cast<float>(v->y) / 64.0f};
    }
    static int moveTo(const FT_Vector* to, void* user) {
        auto* self = static_cast<OutlineSink*>(user);
        self->contours.emplace_back();
        self->last = toPoint(to);
        self->contours.back().addVertex(self->last);
        return 0;
    }
    static int lineTo(const FT_Vector* to, void* user) {
        auto* self = static_cast<OutlineSink*>(user);
        self->last = toPoint(to);
        self->contours.back().addVertex(self->last);
        return 0;
    }
    static int steps(const ofPoint& a, const ofPoint& b) {
        const float d = std::hypot(b.x - a.x, b.y - a.y);
        return std::clamp(static_cast<int>(d / 3.0f), 2, 16);
    }
    static int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
        auto* self = static_cast<OutlineSink*>(user);
        const ofPoint p0 = self->last, c = toPoint(control), p1 = toPoint(to);
        const int n = steps(p0, p1);
        for (int i = 1; i <= n; ++i) {
            const float t = static_cast<float>(i) / n, u = 1.0f - t;
            self->contours.back().addVertex(p0 * (u * u) + c * (2 * u * t) + p1 * (t * t));
        }
        self->last = p1;
        return 0;
    }
    static int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
        auto* self = static_cast<OutlineSink*>(user);
        const ofPoint p0 = self->last, a = toPoint(c1), b = toPoint(c2), p1 = toPoint(to);
        const int n = steps(p0, p1);
        for (int i = 1; i <= n; ++i) {
            const float t = static_cast<float>(i) / n, u = 1.0f - t;
            self->contours.back().addVertex(p0 * (u * u * u) + a * (3 * u * u * t) + b * (3 * u * t * t) +
                                            p1 * (t * t * t));
        }
        self->last = p1;
        return 0;
    }
};

// Drops points closer than `tolerance` to the chord of their neighbours
// (Douglas-Peucker over an open run).
void simplifyRun(const std::vector<ofPoint>& in, std::size_t first, std::size_t last, float tolerance,
                 std::vector<bool>& keep) {
    if (last <= first + 1) return;
    const ofPoint& a = in[first];
    const ofPoint& b = in[last];
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len = std::hypot(dx, dy);
    float worst = -1.0f;
    std::size_t worstAt = first;
    for (std::size_t i = first + 1; i < last; ++i) {
        const float d = len > 0.0f ? std::fabs(dy * (in[i].x - a.x) - dx * (in[i].y - a.y)) / len
                                   : std::hypot(in[i].x - a.x, in[i].y - a.y);
        if (d > worst) {
            worst = d;
            worstAt = i;
        }
    }
    if (worst > tolerance) {
        keep[worstAt] = true;
        simplifyRun(in, first, worstAt, tolerance, keep);
        simplifyRun(in, worstAt, last, tolerance, keep);
    }
}

ofPolyline simplifyClosed(const ofPolyline& line, float tolerance) {
    const auto& pts = line.getVertices();
    if (tolerance <= 0.0f || pts.size() < 4) return line;
    std::vector<ofPoint> ring(pts.begin(), pts.end());
    ring.push_back(pts.front());
    std::vector<bool> keep(ring.size(), false);
    keep.front() = keep.back() = true;
    simplifyRun(ring, 0, ring.size() - 1, tolerance, keep);
    ofPolyline out;
    for (std::size_t i = 0; i + 1 < ring.size(); ++i)
        if (keep[i]) out.addVertex(ring[i]);
    if (out.size() < 3) return line;
    out.setClosed(true);
    return out;
}

std::vector<ofPolyline> glyphContours(FT_Outline* outline, float simplifyAmount) {
    OutlineSink sink;
    FT_Outline_Funcs funcs{};
    funcs.move_to = &OutlineSink::moveTo;
    funcs.line_to = &OutlineSink::lineTo;
    funcs.conic_to = &OutlineSink::conicTo;
    funcs.cubic_to = &OutlineSink::cubicTo;
    if (FT_Outline_Decompose(outline, &funcs, &sink) != 0) return {};
    std::vector<ofPolyline> result;
    for (auto& c : sink.contours) {
        auto& v = c.getVertices();
        if (v.size() > 1 && v.front() == v.back()) v.pop_back();
        if (v.size() < 2) continue;
        c.setClosed(true);
        result.push_back(simplifyClosed(c, simplifyAmount));
    }
    return result;
}

}  // namespace

struct ofTrueTypeFont::Data {
    Library library;
    Face face;
    int size = 0;
    bool hasContours = false;
    bool hasKerning = false;
    unsigned firstCode = 32;
    unsigned lastCode = 255;
    float lineHeight = 0.0f;
    std::vector<Glyph> glyphs;  // by code - firstCode
    int atlasWidth = 0;
    int atlasHeight = 0;
    std::vector<unsigned char> atlas;  // coverage, one byte a pixel
    mutable std::unique_ptr<ofTexture> texture;

    const Glyph* glyph(unsigned code) const {
        if (code < firstCode || code > lastCode) return nullptr;
        return &glyphs[code - firstCode];
    }
    float kerning(FT_UInt left, FT_UInt right) const {
        if (!hasKerning || left == 0 || right == 0) return 0.0f;
        FT_Vector delta{0, 0};
        if (FT_Get_Kerning(face.get(), left, right, FT_KERNING_UNFITTED, &delta) != 0) return 0.0f;
        return static_cast<float>(delta.x) / 64.0f;
    }
};

namespace {

// Lays the text out as drawString draws it: pen from (x, y) on the
// baseline, y down, line feeds down one line height.
std::vector<Quad> layout(const ofTrueTypeFont::Data& d, const std::string& text, float x, float y, float lineHeight,
                         float letterSpacing) {
    std::vector<Quad> quads;
    float penX = x, penY = y;
    FT_UInt previous = 0;
    const float iw = 1.0f / static_cast<float>(std::max(1, d.atlasWidth));
    const float ih = 1.0f / static_cast<float>(std::max(1, d.atlasHeight));
    for (unsigned code : ofUTF8ToCodePoints(text)) {
        if (code == '\n') {
            penX = x;
            penY += lineHeight;
            previous = 0;
            continue;
        }
        const Glyph* g = d.glyph(code);
        if (!g) continue;
        penX += d.kerning(previous, g->index) * letterSpacing;
        if (g->width > 0 && g->height > 0) {
            const float x0 = penX + static_cast<float>(g->left);
            const float y0 = penY - static_cast<float>(g->top);
            quads.push_back({x0, y0, x0 + g->width, y0 + g->height, g->atlasX * iw, g->atlasY * ih,
                             (g->atlasX + g->width) * iw, (g->atlasY + g->height) * ih});
        }
        penX += g->advance * letterSpacing;
        previous = g->index;
    }
    return quads;
}

}  // namespace

std::vector<unsigned int> ofUTF8ToCodePoints(const std::string& text) {
    std::vector<unsigned int> out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        int extra = 0;
        unsigned cp = 0;
        if (c < 0x80) { cp = c; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
        else { out.push_back(0xFFFD); ++i; continue; }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= n || (s[i + k] & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if (!ok) { out.push_back(0xFFFD); ++i; continue; }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

ofTrueTypeFont::ofTrueTypeFont() = default;
ofTrueTypeFont::~ofTrueTypeFont() = default;
ofTrueTypeFont::ofTrueTypeFont(const ofTrueTypeFont&) = default;
ofTrueTypeFont& ofTrueTypeFont::operator=(const ofTrueTypeFont&) = default;

void ofTrueTypeFont::unload() {
    data_.reset();
    notAllocatedReported_ = 0;
    lineHeight_ = 0.0f;
    letterSpacing_ = 1.0f;
}

void ofTrueTypeFont::reportNotAllocated(unsigned operationBit, const char* operation) const {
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
    if (FT_Init_FreeType(&lib) != 0) {
        ofLogError("ofTrueTypeFont") << "load(): couldn't initialize FreeType";
        return false;
    }
    d->library.reset(lib);
    FT_Face face = nullptr;
    if (fontSize <= 0 || FT_New_Face(lib, path.c_str(), 0, &face) != 0) {
        ofLogError("ofTrueTypeFont") << "load(): couldn't create a font from \"" << path << "\"";
        return false;
    }
    d->face.reset(face);
    if (FT_Set_Char_Size(face, FT_F26Dot6{fontSize} * 64, FT_F26Dot6{fontSize} * 64, static_cast<FT_UInt>(dpi), static_cast<FT_UInt>(dpi)) != 0) {
        ofLogError("ofTrueTypeFont") << "load(): couldn't set size " << fontSize << " for \"" << path << "\"";
        return false;
    }
    d->size = fontSize;
    d->hasContours = makeContours;
    d->hasKerning = FT_HAS_KERNING(face);
    d->lastCode = fullCharacterSet ? 255 : 127;
    d->lineHeight = static_cast<float>(face->size->metrics.height) / 64.0f;

    // Rasterise and measure every glyph of the set.
    std::vector<std::vector<unsigned char>> bitmaps(d->lastCode - d->firstCode + 1);
    d->glyphs.resize(bitmaps.size());
    const FT_Int32 flags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;
    for (unsigned code = d->firstCode; code <= d->lastCode; ++code) {
        Glyph& g = d->glyphs[code - d->firstCode];
        g.index = FT_Get_Char_Index(face, code);
        if (FT_Load_Glyph(face, g.index, flags) != 0) continue;
        FT_GlyphSlot slot = face->glyph;
        g.advance = static_cast<float>(slot->advance.x) / 64.0f;
        if (makeContours && slot->format == FT_GLYPH_FORMAT_OUTLINE)
            g.contours = glyphContours(&slot->outline, simplifyAmount);
        if (FT_Render_Glyph(slot, antialiased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0) continue;
        const FT_Bitmap& bm = slot->bitmap;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int>(bm.width);
        g.height = static_cast<int>(bm.rows);
        auto& pixels = bitmaps[code - d->firstCode];
        pixels.resize(static_cast<std::size_t>(g.width) * g.height);
        for (int row = 0; row < g.height; ++row) {
            const unsigned char* src = bm.buffer + row * bm.pitch;
            for (int col = 0; col < g.width; ++col) {
                pixels[row * g.width + col] = bm.pixel_mode == FT_PIXEL_MODE_MONO
                                                  ? ((src[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0)
                                                  : src[col];
            }
        }
    }

    // Shelf-pack the bitmaps, tallest first, one pixel apart.
    std::vector<std::size_t> order(d->glyphs.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return d->glyphs[a].height > d->glyphs[b].height; });
    std::size_t area = 0;
    int widest = 0;
    for (const auto& g : d->glyphs) {
        area += static_cast<std::size_t>(g.width + 1) * (g.height + 1);
        widest = std::max(widest, g.width);
    }
    int atlasWidth = 64;
    while (static_cast<std::size_t>(atlasWidth) * atlasWidth < area * 2 && atlasWidth < 8192) atlasWidth *= 2;
    // Every shelf must hold its glyph whole, or its rows would spill over.
    atlasWidth = std::max(atlasWidth, widest + 2);
    int x = 1, y = 1, shelf = 0;
    for (std::size_t i : order) {
        Glyph& g = d->glyphs[i];
        if (g.width == 0 || g.height == 0) continue;
        if (x + g.width + 1 > atlasWidth) {
            x = 1;
            y += shelf + 1;
            shelf = 0;
        }
        g.atlasX = x;
        g.atlasY = y;
        x += g.width + 1;
        shelf = std::max(shelf, g.height);
    }
    d->atlasWidth = atlasWidth;
    d->atlasHeight = std::max(1, y + shelf + 1);
    d->atlas.assign(static_cast<std::size_t>(d->atlasWidth) * d->atlasHeight, 0);
    for (std::size_t i = 0; i < d->glyphs.size(); ++i) {
        const Glyph& g = d->glyphs[i];
        for (int row = 0; row < g.height; ++row) {
            std::copy_n(bitmaps[i].data() + row * g.width, g.width,
                        d->atlas.data() + static_cast<std::size_t>(g.atlasY + row) * d->atlasWidth + g.atlasX);
        }
    }

    data_ = std::move(d);
    lineHeight_ = data_->lineHeight;
    return true;
}

void ofTrueTypeFont::drawString(const std::string& text, float x, float y) const {
    if (!data_) {
        reportNotAllocated(1u, "drawString");
        return;
    }
    const std::vector<Quad> quads = layout(*data_, text, x, y, lineHeight_, letterSpacing_);
    if (quads.empty()) return;
    if (!data_->texture) {
        data_->texture = std::make_unique<ofTexture>();
        data_->texture->loadData(data_->atlas.data(), data_->atlasWidth, data_->atlasHeight, GL_ALPHA);
    }
    std::vector<float> vertices;
    std::vector<float> texCoords;
    vertices.reserve(quads.size() * 8);
    texCoords.reserve(quads.size() * 8);
    for (const Quad& q : quads) {
        vertices.insert(vertices.end(), {q.x0, q.y0, q.x1, q.y0, q.x1, q.y1, q.x0, q.y1});
        texCoords.insert(texCoords.end(), {q.u0, q.v0, q.u1, q.v0, q.u1, q.v1, q.u0, q.v1});
    }

    // Text is always alpha-blended, whatever mode is in force.
    ofgl::BlendScope blend(ofgl::BlendScope::Alpha);
    GLint binding = 0, envMode = GL_MODULATE;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);
    const GLboolean wasEnabled = glIsEnabled(GL_TEXTURE_2D);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, data_->texture->getTextureId());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    ofgl::applyColor();
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices.data());
    glTexCoordPointer(2, GL_FLOAT, 0, texCoords.data());
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(quads.size() * 4));
    glPopClientAttrib();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envMode);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(binding));
    if (!wasEnabled) glDisable(GL_TEXTURE_2D);
}

ofRectangle ofTrueTypeFont::getStringBoundingBox(const std::string& text, float x, float y, bool vflip) const {
    if (!data_) return ofRectangle(x, y, 0, 0);
    const std::vector<Quad> quads = layout(*data_, text, x, y, lineHeight_, letterSpacing_);
    if (quads.empty()) return ofRectangle(x, y, 0, 0);
    float minX = quads[0].x0, maxX = quads[0].x1, minY = quads[0].y0, maxY = quads[0].y1;
    for (const Quad& q : quads) {
        minX = std::min(minX, q.x0);
        maxX = std::max(maxX, q.x1);
        minY = std::min(minY, q.y0);
        maxY = std::max(maxY, q.y1);
    }
    if (!vflip) {
        // y up: mirror the layout about the first baseline.
        const float top = 2.0f * y - maxY;
        const float bottom = 2.0f * y - minY;
        minY = top;
        maxY = bottom;
    }
    return ofRectangle(minX, minY, maxX - minX, maxY - minY);
}

float ofTrueTypeFont::stringWidth(const std::string& text) const { return getStringBoundingBox(text, 0, 0).width; }
float ofTrueTypeFont::stringHeight(const std::string& text) const { return getStringBoundingBox(text, 0, 0).height; }

float ofTrueTypeFont::getLineHeight() const { return lineHeight_; }
void ofTrueTypeFont::setLineHeight(float height) { lineHeight_ = height; }
float ofTrueTypeFont::getLetterSpacing() const { return letterSpacing_; }
void ofTrueTypeFont::setLetterSpacing(float spacing) { letterSpacing_ = spacing; }
int ofTrueTypeFont::getSize() const { return data_ ? data_->size : 0; }
int ofTrueTypeFont::getNumCharacters() const { return data_ ? static_cast<int>(data_->glyphs.size()) : 0; }

float ofTrueTypeFont::getSpaceSize() const {
    const Glyph* g = data_ ? data_->glyph(' ') : nullptr;
    return g ? g->advance : 0.0f;
}

std::vector<ofPath> ofTrueTypeFont::getStringAsPoints(const std::string& text, bool vflip, bool filled) const {
    std::vector<ofPath> paths;
    if (!data_) {
        reportNotAllocated(2u, "getStringAsPoints");
        return paths;
    }
    if (!data_->hasContours) {
        ofLogError("ofTrueTypeFont") << "getStringAsPoints(): font loaded without contours";
        return paths;
    }
    float penX = 0.0f, penY = 0.0f;
    FT_UInt previous = 0;
    for (unsigned code : ofUTF8ToCodePoints(text)) {
        if (code == '\n') {
            // Unlike drawString, the outlines' next line goes up.
            penX = 0.0f;
            penY += vflip ? -lineHeight_ : lineHeight_;
            previous = 0;
            continue;
        }
        const Glyph* g = data_->glyph(code);
        if (!g) continue;
        penX += data_->kerning(previous, g->index) * letterSpacing_;
        if (code != ' ') {
            ofPath path;
            path.setFilled(filled);
            path.setPolyWindingMode(OF_POLY_WINDING_ODD);
            for (const ofPolyline& contour : g->contours) {
                const auto& pts = contour.getVertices();
                for (std::size_t i = 0; i < pts.size(); ++i) {
                    const ofPoint p(pts[i].x, vflip ? pts[i].y : -pts[i].y);
                    if (i == 0) path.moveTo(p); else path.lineTo(p);
                }
                path.close();
            }
            path.translate(ofPoint(penX, penY));
            paths.push_back(std::move(path));
        }
        penX += g->advance * letterSpacing_;
        previous = g->index;
    }
    return paths;
}
