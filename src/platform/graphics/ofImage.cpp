#include "ofImage.h"

#include <FreeImage.h>
#include <GL/glew.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "ofAppGLFWWindow.h"
#include "ofFileUtils.h"
#include "ofFileWrite.h"
#include "ofLog.h"
#include "ofPngWriter.h"

namespace {

struct BitmapDeleter {
    void operator()(FIBITMAP* b) const {
        if (b) FreeImage_Unload(b);
    }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

// FreeImage keeps rows bottom up and, on little-endian machines, BGR(A).
// `source` must be a standard 32-bit bitmap.
bool bitmapToPixels(FIBITMAP* rgba, ofPixels& pixels) {
    const unsigned w = FreeImage_GetWidth(rgba);
    const unsigned h = FreeImage_GetHeight(rgba);
    if (w == 0 || h == 0) return false;
    pixels.allocate(w, h, OF_IMAGE_COLOR_ALPHA);
    for (unsigned y = 0; y < h; ++y) {
        const BYTE* src = FreeImage_GetScanLine(rgba, static_cast<int>(h - 1 - y));
        unsigned char* dst = pixels.getData() + static_cast<std::size_t>(y) * w * 4;
        for (unsigned x = 0; x < w; ++x) {
            dst[x * 4 + 0] = src[x * 4 + FI_RGBA_RED];
            dst[x * 4 + 1] = src[x * 4 + FI_RGBA_GREEN];
            dst[x * 4 + 2] = src[x * 4 + FI_RGBA_BLUE];
            dst[x * 4 + 3] = src[x * 4 + FI_RGBA_ALPHA];
        }
    }
    return true;
}

// 16-bit PNGs arrive as 16-bit grey, RGB or RGBA bitmaps, which FreeImage's
// own conversion to 32 bits refuses or scales by the picture's own range;
// keeping the high byte of each sample is the plain 8-bit picture.
Bitmap to32Bits(FIBITMAP* source) {
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(source);
    if (type == FIT_BITMAP) return Bitmap(FreeImage_ConvertTo32Bits(source));
    if (type != FIT_UINT16 && type != FIT_RGB16 && type != FIT_RGBA16) return Bitmap();
    const unsigned w = FreeImage_GetWidth(source);
    const unsigned h = FreeImage_GetHeight(source);
    Bitmap out(FreeImage_Allocate(static_cast<int>(w), static_cast<int>(h), 32));
    if (!out) return out;
    for (unsigned y = 0; y < h; ++y) {
        const BYTE* src = FreeImage_GetScanLine(source, static_cast<int>(y));
        BYTE* dst = FreeImage_GetScanLine(out.get(), static_cast<int>(y));
        for (unsigned x = 0; x < w; ++x) {
            BYTE* p = dst + x * 4;
            if (type == FIT_UINT16) {
                const BYTE v = static_cast<BYTE>(reinterpret_cast<const WORD*>(src)[x] >> 8);
                p[FI_RGBA_RED] = p[FI_RGBA_GREEN] = p[FI_RGBA_BLUE] = v;
                p[FI_RGBA_ALPHA] = 255;
            } else if (type == FIT_RGB16) {
                const FIRGB16& c = reinterpret_cast<const FIRGB16*>(src)[x];
                p[FI_RGBA_RED] = static_cast<BYTE>(c.red >> 8);
                p[FI_RGBA_GREEN] = static_cast<BYTE>(c.green >> 8);
                p[FI_RGBA_BLUE] = static_cast<BYTE>(c.blue >> 8);
                p[FI_RGBA_ALPHA] = 255;
            } else {
                const FIRGBA16& c = reinterpret_cast<const FIRGBA16*>(src)[x];
                p[FI_RGBA_RED] = static_cast<BYTE>(c.red >> 8);
                p[FI_RGBA_GREEN] = static_cast<BYTE>(c.green >> 8);
                p[FI_RGBA_BLUE] = static_cast<BYTE>(c.blue >> 8);
                p[FI_RGBA_ALPHA] = static_cast<BYTE>(c.alpha >> 8);
            }
        }
    }
    return out;
}

// The largest of a GIF's logical screen and its frames: each frame is
// decoded at its own size, whatever the screen says. Walks the blocks
// without decoding; a file cut short gives what was read up to there.
bool gifLargestFrame(const std::string& path, unsigned& width, unsigned& height) {
    std::ifstream file(path, std::ios::binary);
    unsigned char header[13] = {};
    if (!file.read(reinterpret_cast<char*>(header), sizeof header)) return false;
    const auto word = [](const unsigned char* p) { return static_cast<unsigned>(p[0] | (p[1] << 8)); };
    const auto take = [&](unsigned w, unsigned h) {
        if (1ull * w * h <= 1ull * width * height) return;
        width = w;
        height = h;
    };
    width = word(header + 6);
    height = word(header + 8);
    const auto skipTable = [&](unsigned char flags) {
        if (flags & 0x80) file.seekg(3 * (2 << (flags & 7)), std::ios::cur);
    };
    const auto skipSubBlocks = [&] {
        for (int size = file.get(); size > 0; size = file.get()) file.seekg(size, std::ios::cur);
    };
    skipTable(header[10]);
    for (int block = file.get(); file && block != 0x3B; block = file.get()) {
        if (block == 0x21) {  // extension: its label, then sub-blocks
            file.get();
            skipSubBlocks();
        } else if (block == 0x2C) {  // a frame: its descriptor, table and data
            unsigned char descriptor[9] = {};
            if (!file.read(reinterpret_cast<char*>(descriptor), sizeof descriptor)) break;
            take(word(descriptor + 4), word(descriptor + 6));
            skipTable(descriptor[8]);
            file.get();  // the LZW code size
            skipSubBlocks();
        } else {
            break;  // not GIF any more: the decoder stops there too
        }
    }
    return true;
}

// The picture's size as its header states it, read without decoding any
// pixels; false when the format offers no way to tell.
bool headerSize(FREE_IMAGE_FORMAT format, const std::string& path, unsigned& width, unsigned& height) {
    if (format == FIF_GIF) return gifLargestFrame(path, width, height);
    if (!FreeImage_FIFSupportsNoPixels(format)) return false;
    Bitmap header(FreeImage_Load(format, path.c_str(), FIF_LOAD_NOPIXELS));
    if (!header) return false;
    width = FreeImage_GetWidth(header.get());
    height = FreeImage_GetHeight(header.get());
    return true;
}

Bitmap pixelsToBitmap(const ofPixels& pixels) {
    const unsigned w = static_cast<unsigned>(pixels.getWidth());
    const unsigned h = static_cast<unsigned>(pixels.getHeight());
    const std::size_t ch = pixels.getNumChannels();
    Bitmap bitmap(FreeImage_Allocate(static_cast<int>(w), static_cast<int>(h), static_cast<int>(ch * 8)));
    if (!bitmap) return bitmap;
    for (unsigned y = 0; y < h; ++y) {
        BYTE* dst = FreeImage_GetScanLine(bitmap.get(), static_cast<int>(h - 1 - y));
        const unsigned char* src = pixels.getData() + static_cast<std::size_t>(y) * w * ch;
        for (unsigned x = 0; x < w; ++x) {
            if (ch == 1) {
                dst[x] = src[x];
                continue;
            }
            dst[x * ch + FI_RGBA_RED] = src[x * ch + 0];
            dst[x * ch + FI_RGBA_GREEN] = src[x * ch + 1];
            dst[x * ch + FI_RGBA_BLUE] = src[x * ch + 2];
            if (ch == 4) dst[x * ch + FI_RGBA_ALPHA] = src[x * ch + 3];
        }
    }
    return bitmap;
}

int saveFlags(FREE_IMAGE_FORMAT format, ofImageQualityType quality) {
    if (format != FIF_JPEG) return 0;
    switch (quality) {
        case OF_IMAGE_QUALITY_WORST: return JPEG_QUALITYBAD;
        case OF_IMAGE_QUALITY_LOW: return JPEG_QUALITYAVERAGE;
        case OF_IMAGE_QUALITY_MEDIUM: return JPEG_QUALITYNORMAL;
        case OF_IMAGE_QUALITY_HIGH: return JPEG_QUALITYGOOD;
        case OF_IMAGE_QUALITY_BEST:
        default: return JPEG_QUALITYSUPERB;
    }
}

struct MemoryDeleter {
    void operator()(FIMEMORY* m) const {
        if (m) FreeImage_CloseMemory(m);
    }
};
using Memory = std::unique_ptr<FIMEMORY, MemoryDeleter>;

// FreeImage reads a file's header through these, from a descriptor opened
// here, so that nothing but a regular file is ever opened.
unsigned DLL_CALLCONV readFromDescriptor(void* buffer, unsigned size, unsigned count, fi_handle handle) {
    const int fd = *static_cast<int*>(handle);
    if (size == 0 || count == 0) return 0;
    std::size_t wanted = static_cast<std::size_t>(size) * count;
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t got = 0;
    while (got < wanted) {
        const ssize_t n = ::read(fd, out + got, wanted - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<unsigned>(got / size);
}
unsigned DLL_CALLCONV writeNothing(void*, unsigned, unsigned, fi_handle) { return 0; }
int DLL_CALLCONV seekDescriptor(fi_handle handle, long offset, int origin) {
    return ::lseek(*static_cast<int*>(handle), offset, origin) < 0 ? -1 : 0;
}
long DLL_CALLCONV tellDescriptor(fi_handle handle) {
    return static_cast<long>(::lseek(*static_cast<int*>(handle), 0, SEEK_CUR));
}

// The format of the regular file at `path`, unknown when there is none.
// Anything else there (a named pipe, a device) is left unopened: opening
// it could wait for ever or disturb whoever uses it.
FREE_IMAGE_FORMAT existingFileFormat(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return FIF_UNKNOWN;
    // Non-blocking, in case a pipe took the file's place since.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return FIF_UNKNOWN;
    FREE_IMAGE_FORMAT format = FIF_UNKNOWN;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        FreeImageIO io{readFromDescriptor, writeNothing, seekDescriptor, tellDescriptor};
        format = FreeImage_GetFileTypeFromHandle(&io, &fd, 0);
    }
    ::close(fd);
    return format;
}

}  // namespace

bool ofLoadImage(ofPixels& pixels, const std::string& path) { return ofLoadImage(pixels, path, 0); }

bool ofLoadImage(ofPixels& pixels, const std::string& path, int maxSide) {
    pixels.clear();
    const std::string resolved = ofToDataPath(path);
    auto fail = [&](const std::string& why) {
        pixels.clear();
        ofLogError("ofImage") << "loadImage(): couldn't load image from \"" << resolved << "\"" << why;
        return false;
    };
    FREE_IMAGE_FORMAT format = FreeImage_GetFileType(resolved.c_str(), 0);
    if (format == FIF_UNKNOWN) format = FreeImage_GetFIFFromFilename(resolved.c_str());
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format)) return fail("");

    // A few bytes of header can claim a picture of gigabytes; decoding it
    // would stall the program for seconds and then exhaust memory.
    unsigned claimedWidth = 0, claimedHeight = 0;
    if (!headerSize(format, resolved, claimedWidth, claimedHeight)) {
        return fail(std::string(": its size cannot be read before decoding a ") + FreeImage_GetFormatFromFIF(format) +
                    " picture, so it is not loaded");
    }
    if (static_cast<unsigned long long>(claimedWidth) * claimedHeight > ofImageMaxPixels) {
        return fail(": it is " + std::to_string(claimedWidth) + " x " + std::to_string(claimedHeight) +
                    " pixels, more than the " + std::to_string(ofImageMaxSide) + " x " +
                    std::to_string(ofImageMaxSide) + " that can be loaded");
    }

    Bitmap bitmap(FreeImage_Load(format, resolved.c_str(), format == FIF_JPEG ? JPEG_ACCURATE : 0));
    if (!bitmap) return fail("");
    Bitmap rgba = to32Bits(bitmap.get());
    bitmap.reset();
    if (!rgba) return fail(": its pixel format is not supported");

    const unsigned w = FreeImage_GetWidth(rgba.get());
    const unsigned h = FreeImage_GetHeight(rgba.get());
    if (maxSide > 0 && (w > static_cast<unsigned>(maxSide) || h > static_cast<unsigned>(maxSide))) {
        const double scale = static_cast<double>(maxSide) / std::max(w, h);
        const int scaledWidth = std::max(1, static_cast<int>(w * scale));
        const int scaledHeight = std::max(1, static_cast<int>(h * scale));
        ofLogNotice("ofImage") << "loadImage(): \"" << resolved << "\" is " << w << " x " << h
                               << " pixels, scaled down to " << scaledWidth << " x " << scaledHeight
                               << " to fit the graphics card's texture limit";
        rgba.reset(FreeImage_Rescale(rgba.get(), scaledWidth, scaledHeight, FILTER_BOX));
        if (!rgba) return fail(": out of memory scaling it down");
    }
    if (!bitmapToPixels(rgba.get(), pixels)) return fail("");
    return true;
}

namespace {

// `emptyRows` (null, or one byte a row) marks rows to be written as zeros
// whatever they hold; only formats other than PNG need them cleared in
// memory, and only they get `clearable`.
bool saveImage(const ofPixels& pixels, const unsigned char* emptyRows, ofPixels* clearable, const std::string& path,
               ofImageQualityType quality, std::string& failure) {
    failure.clear();
    if (!pixels.isAllocated()) {
        failure = "there are no pixels";
        ofLogError("ofImage") << "saveImage(): pixels are empty, nothing written to \"" << path << "\"";
        return false;
    }
    const std::string resolved = ofToDataPath(path);
    FREE_IMAGE_FORMAT format = existingFileFormat(resolved);
    if (format == FIF_UNKNOWN) format = FreeImage_GetFIFFromFilename(resolved.c_str());
    if (format == FIF_UNKNOWN) {
        failure = "no image format matches its name";
        ofLogError("ofImage") << "saveImage(): no image format for \"" << resolved << "\"";
        return false;
    }
    if (!ofFilePath::createEnclosingDirectory(resolved)) {
        failure = "its folder could not be made";
        ofLogError("ofImage") << "saveImage(): couldn't create the folder for \"" << resolved << "\"";
        return false;
    }

    // Encoded whole in memory first: the file is written only once there is
    // a complete picture to put in it.
    bool written = false;
    if (format == FIF_PNG) {
        std::vector<unsigned char> png;
        if (ofEncodePng(pixels.getData(), pixels.getWidth(), pixels.getHeight(), pixels.getNumChannels(), png,
                        emptyRows)) {
            written = ofWriteFileWhole(resolved, png.data(), png.size(), failure);
        } else {
            failure = "it could not be encoded";
        }
    } else {
        if (emptyRows) {
            const std::size_t rowBytes = pixels.getWidth() * pixels.getNumChannels();
            for (std::size_t y = 0; y < pixels.getHeight(); ++y) {
                if (emptyRows[y]) std::memset(clearable->getData() + y * rowBytes, 0, rowBytes);
            }
        }
        Bitmap bitmap = pixelsToBitmap(pixels);
        // JPEG claims 32-bit export but refuses RGBA.
        if (bitmap && (format == FIF_JPEG || !FreeImage_FIFSupportsExportBPP(format, static_cast<int>(FreeImage_GetBPP(bitmap.get()))))) {
            bitmap.reset(FreeImage_ConvertTo24Bits(bitmap.get()));
        }
        Memory memory(FreeImage_OpenMemory());
        BYTE* bytes = nullptr;
        DWORD size = 0;
        if (bitmap && memory && FreeImage_SaveToMemory(format, bitmap.get(), memory.get(), saveFlags(format, quality)) &&
            FreeImage_AcquireMemory(memory.get(), &bytes, &size)) {
            written = ofWriteFileWhole(resolved, bytes, size, failure);
        } else {
            failure = "it could not be encoded";
        }
    }
    if (!written) ofLogError("ofImage") << "saveImage(): couldn't write \"" << resolved << "\": " << failure;
    return written;
}

}  // namespace

bool ofSaveImage(const ofPixels& pixels, const std::string& path, ofImageQualityType quality) {
    std::string failure;
    return saveImage(pixels, nullptr, nullptr, path, quality, failure);
}

bool ofSaveImage(const ofPixels& pixels, const std::string& path, ofImageQualityType quality, std::string& failure) {
    return saveImage(pixels, nullptr, nullptr, path, quality, failure);
}

bool ofSaveImage(ofPixels& pixels, const std::vector<unsigned char>& emptyRows, const std::string& path,
                 ofImageQualityType quality, std::string& failure) {
    if (emptyRows.size() != pixels.getHeight()) {
        failure = "its map of transparent rows does not fit the picture";
        ofLogError("ofImage") << "saveImage(): " << emptyRows.size() << " row marks for " << pixels.getHeight()
                              << " rows, nothing written to \"" << path << "\"";
        return false;
    }
    return saveImage(pixels, emptyRows.data(), &pixels, path, quality, failure);
}

template <typename PixelType>
bool ofImage_<PixelType>::load(const std::string& path) {
    clear();
    // A picture larger than a texture can be would not show at all; it is
    // drawn stretched to the window anyway, so a smaller copy loses nothing.
    GLint maxTexture = 0;
    if (of_detail::hasCurrentContext()) glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    if (!ofLoadImage(pixels_, path, maxTexture)) return false;
    textureDirty_ = true;
    if (of_detail::hasCurrentContext()) uploadTexture();
    return true;
}

template <typename PixelType>
void ofImage_<PixelType>::clear() {
    pixels_.clear();
    texture_.reset();
    textureDirty_ = false;
}

template <typename PixelType>
void ofImage_<PixelType>::uploadTexture() const {
    if (!textureDirty_) return;
    if (!texture_) texture_ = std::make_unique<ofTexture>();
    texture_->loadData(pixels_);
    // An image without transparency covers what lies beneath it: no
    // blending needed to draw it.
    texture_->setOpaque(pixels_.getNumChannels() != 4 ||
                        ofAllOpaque(pixels_.getData(), pixels_.getWidth() * pixels_.getHeight()));
    textureDirty_ = false;
}

template <typename PixelType>
const ofTexture& ofImage_<PixelType>::getTexture() const {
    uploadTexture();
    if (!texture_) texture_ = std::make_unique<ofTexture>();
    return *texture_;
}

template <typename PixelType>
void ofImage_<PixelType>::draw(float x, float y, float w, float h) const {
    if (!pixels_.isAllocated()) return;
    getTexture().draw(x, y, w, h);
}

template class ofImage_<unsigned char>;
