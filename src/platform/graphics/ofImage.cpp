#include "ofImage.h"

#include <FreeImage.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "ofAppGLFWWindow.h"
#include "ofFileUtils.h"
#include "ofFileWrite.h"
#include "ofImageDecodeThread.h"
#include "ofLog.h"
#include "ofPngWriter.h"
#include "ofFileDescriptor.h"

namespace {

struct BitmapDeleter {
    void operator()(FIBITMAP* b) const {
        if (b) FreeImage_Unload(b);
    }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

bool cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(std::memory_order_relaxed); }

// FreeImage keeps rows bottom up and, on little-endian machines, BGR(A).
// `source` must be a standard 24- or 32-bit bitmap; read straight from a
// 24-bit one, a camera picture needs no 32-bit copy, which for 45
// megapixels is 180 MB more to fill. `opaque` tells whether every alpha is
// 255. Gives up, false, once `cancel` is set.
bool bitmapToPixels(FIBITMAP* source, ofPixels& pixels, bool& opaque, const std::atomic<bool>* cancel) {
    const unsigned w = FreeImage_GetWidth(source);
    const unsigned h = FreeImage_GetHeight(source);
    if (w == 0 || h == 0) return false;
    const bool withAlpha = FreeImage_GetBPP(source) == 32;
    pixels.allocate(w, h, OF_IMAGE_COLOR_ALPHA);
    unsigned char alphas = 255;
    for (unsigned y = 0; y < h; ++y) {
        if (y % 64 == 0 && cancelled(cancel)) return false;
        const BYTE* src = FreeImage_GetScanLine(source, static_cast<int>(h - 1 - y));
        unsigned char* dst = pixels.getData() + static_cast<std::size_t>(y) * w * 4;
        if (withAlpha) {
            for (unsigned x = 0; x < w; ++x, src += 4, dst += 4) {
                dst[0] = src[FI_RGBA_RED];
                dst[1] = src[FI_RGBA_GREEN];
                dst[2] = src[FI_RGBA_BLUE];
                dst[3] = src[FI_RGBA_ALPHA];
                alphas &= dst[3];
            }
        } else {
            for (unsigned x = 0; x < w; ++x, src += 3, dst += 4) {
                dst[0] = src[FI_RGBA_RED];
                dst[1] = src[FI_RGBA_GREEN];
                dst[2] = src[FI_RGBA_BLUE];
                dst[3] = 255;
            }
        }
    }
    opaque = alphas == 255;
    return true;
}

bool isPlainRgb(FIBITMAP* bitmap) {
    const unsigned bpp = FreeImage_GetBPP(bitmap);
    return FreeImage_GetImageType(bitmap) == FIT_BITMAP && (bpp == 24 || bpp == 32);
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

// Reads a descriptor from its start through a buffer, for walking a file's
// blocks without opening it again.
class BlockReader {
public:
    explicit BlockReader(int fd) : fd_(fd) {}
    // The next byte, or -1 at the end.
    int get() {
        if (pos_ == end_ && !fill()) return -1;
        return buffer_[pos_++];
    }
    bool read(unsigned char* out, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            const int c = get();
            if (c < 0) return false;
            out[i] = static_cast<unsigned char>(c);
        }
        return true;
    }
    void skip(std::size_t count) {
        const std::size_t here = std::min(count, end_ - pos_);
        pos_ += here;
        next_ += static_cast<off_t>(count - here);
    }

private:
    bool fill() {
        ssize_t n;
        do {
            n = ::pread(fd_, buffer_, sizeof buffer_, next_);
        } while (n < 0 && errno == EINTR);
        if (n <= 0) return false;
        next_ += n;
        pos_ = 0;
        end_ = static_cast<std::size_t>(n);
        return true;
    }

    int fd_;
    off_t next_ = 0;  // where the byte after the buffer lies in the file
    std::size_t pos_ = 0, end_ = 0;
    unsigned char buffer_[65536];
};

// The largest of a GIF's logical screen and its frames: each frame is
// decoded at its own size, whatever the screen says. Walks the blocks
// without decoding; a file cut short gives what was read up to there.
bool gifLargestFrame(int fd, unsigned& width, unsigned& height) {
    auto file = std::make_unique<BlockReader>(fd);
    unsigned char header[13] = {};
    if (!file->read(header, sizeof header)) return false;
    const auto word = [](const unsigned char* p) { return static_cast<unsigned>(p[0] | (p[1] << 8)); };
    const auto take = [&](unsigned w, unsigned h) {
        if (1ull * w * h <= 1ull * width * height) return;
        width = w;
        height = h;
    };
    width = word(header + 6);
    height = word(header + 8);
    const auto skipTable = [&](unsigned char flags) {
        if (flags & 0x80) file->skip(3 * (2 << (flags & 7)));
    };
    const auto skipSubBlocks = [&] {
        for (int size = file->get(); size > 0; size = file->get()) file->skip(static_cast<std::size_t>(size));
    };
    skipTable(header[10]);
    for (int block = file->get(); block >= 0 && block != 0x3B; block = file->get()) {
        if (block == 0x21) {  // extension: its label, then sub-blocks
            file->get();
            skipSubBlocks();
        } else if (block == 0x2C) {  // a frame: its descriptor, table and data
            unsigned char descriptor[9] = {};
            if (!file->read(descriptor, sizeof descriptor)) break;
            take(word(descriptor + 4), word(descriptor + 6));
            skipTable(descriptor[8]);
            file->get();  // the LZW code size
            skipSubBlocks();
        } else {
            break;  // not GIF any more: the decoder stops there too
        }
    }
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

// FreeImage reads a file through these, from a descriptor opened here, so
// that nothing but a regular file is ever opened. Once `cancel` is set
// every read comes back empty, which ends a decode early.
struct Source {
    int fd = -1;
    const std::atomic<bool>* cancel = nullptr;
};

unsigned DLL_CALLCONV readFromSource(void* buffer, unsigned size, unsigned count, fi_handle handle) {
    const Source& source = *static_cast<Source*>(handle);
    if (size == 0 || count == 0 || cancelled(source.cancel)) return 0;
    std::size_t wanted = static_cast<std::size_t>(size) * count;
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t got = 0;
    while (got < wanted) {
        const ssize_t n = ::read(source.fd, out + got, wanted - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<unsigned>(got / size);
}
unsigned DLL_CALLCONV writeNothing(void*, unsigned, unsigned, fi_handle) { return 0; }
int DLL_CALLCONV seekSource(fi_handle handle, long offset, int origin) {
    return ::lseek(static_cast<Source*>(handle)->fd, offset, origin) < 0 ? -1 : 0;
}
long DLL_CALLCONV tellSource(fi_handle handle) {
    return static_cast<long>(::lseek(static_cast<Source*>(handle)->fd, 0, SEEK_CUR));
}
FreeImageIO sourceIo() { return FreeImageIO{readFromSource, writeNothing, seekSource, tellSource}; }

// The regular file at `path` (links followed) opened for reading; -1 with
// `why` otherwise. Anything else there (a named pipe, a device) is left
// unopened: opening or reading it could wait for ever or disturb whoever
// uses it.
int openRegularFile(const std::string& path, std::string& why) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        why = std::strerror(errno);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        why = "not a regular file";
        return -1;
    }
    // Non-blocking, in case a pipe took the file's place since.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        why = "not a regular file";
        return -1;
    }
    return fd;
}

// The format of the regular file at `path`, unknown when there is none.
FREE_IMAGE_FORMAT existingFileFormat(const std::string& path) {
    std::string why;
    ofFileDescriptor file(openRegularFile(path, why));
    if (file.get() < 0) return FIF_UNKNOWN;
    Source source{file.get(), nullptr};
    FreeImageIO io = sourceIo();
    return FreeImage_GetFileTypeFromHandle(&io, &source, 0);
}

// The picture's size as its header states it, read without decoding any
// pixels; false when the format offers no way to tell.
bool headerSize(FREE_IMAGE_FORMAT format, Source& source, unsigned& width, unsigned& height) {
    if (format == FIF_GIF) return gifLargestFrame(source.fd, width, height);
    if (!FreeImage_FIFSupportsNoPixels(format) || ::lseek(source.fd, 0, SEEK_SET) != 0) return false;
    FreeImageIO io = sourceIo();
    Bitmap header(FreeImage_LoadFromHandle(format, &io, &source, FIF_LOAD_NOPIXELS));
    if (!header) return false;
    width = FreeImage_GetWidth(header.get());
    height = FreeImage_GetHeight(header.get());
    return true;
}

// Logs what a decode says, as the loaders always have.
bool logDecode(of_detail::ImageDecodeResult& decoded) {
    if (!decoded.notice.empty()) ofLogNotice("ofImage") << decoded.notice;
    if (decoded.error.empty()) return true;
    ofLogError("ofImage") << decoded.error;
    return false;
}

}  // namespace

bool ofLoadImage(ofPixels& pixels, const std::string& path) { return ofLoadImage(pixels, path, 0); }

bool ofLoadImage(ofPixels& pixels, const std::string& path, int maxSide) {
    pixels.clear();
    of_detail::ImageDecodeResult decoded = of_detail::decodeImageFile(ofToDataPath(path), maxSide, nullptr);
    if (!logDecode(decoded)) return false;
    pixels = std::move(decoded.pixels);
    return true;
}

of_detail::ImageDecodeResult of_detail::decodeImageFile(const std::string& path, int maxSide,
                                                        const std::atomic<bool>* cancel) {
    ImageDecodeResult result;
    auto fail = [&](const std::string& why) {
        ImageDecodeResult failed;
        failed.notice = std::move(result.notice);
        failed.error = "loadImage(): couldn't load image from \"" + path + "\"" + why;
        return failed;
    };
    std::string why;
    ofFileDescriptor file(openRegularFile(path, why));
    if (file.get() < 0) return fail(": it cannot be opened (" + why + ")");
    Source source{file.get(), cancel};
    FreeImageIO io = sourceIo();
    FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromHandle(&io, &source, 0);
    if (format == FIF_UNKNOWN) format = FreeImage_GetFIFFromFilename(path.c_str());
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format)) return fail("");

    // A few bytes of header can claim a picture of gigabytes; decoding it
    // would stall the program for seconds and then exhaust memory.
    unsigned claimedWidth = 0, claimedHeight = 0;
    if (!headerSize(format, source, claimedWidth, claimedHeight)) {
        return fail(std::string(": its size cannot be read before decoding a ") + FreeImage_GetFormatFromFIF(format) +
                    " picture, so it is not loaded");
    }
    if (static_cast<unsigned long long>(claimedWidth) * claimedHeight > ofImageMaxPixels) {
        return fail(": it is " + std::to_string(claimedWidth) + " x " + std::to_string(claimedHeight) +
                    " pixels, more than the " + std::to_string(ofImageMaxSide) + " x " +
                    std::to_string(ofImageMaxSide) + " that can be loaded");
    }

    if (cancelled(cancel) || ::lseek(source.fd, 0, SEEK_SET) != 0) return fail("");
    Bitmap bitmap(FreeImage_LoadFromHandle(format, &io, &source, format == FIF_JPEG ? JPEG_ACCURATE : 0));
    if (!bitmap || cancelled(cancel)) return fail("");
    if (!isPlainRgb(bitmap.get())) {
        bitmap = to32Bits(bitmap.get());
        if (!bitmap) return fail(": its pixel format is not supported");
    }

    const unsigned w = FreeImage_GetWidth(bitmap.get());
    const unsigned h = FreeImage_GetHeight(bitmap.get());
    if (maxSide > 0 && (w > static_cast<unsigned>(maxSide) || h > static_cast<unsigned>(maxSide))) {
        const double scale = static_cast<double>(maxSide) / std::max(w, h);
        const int scaledWidth = std::max(1, static_cast<int>(w * scale));
        const int scaledHeight = std::max(1, static_cast<int>(h * scale));
        result.notice = "loadImage(): \"" + path + "\" is " + std::to_string(w) + " x " + std::to_string(h) +
                        " pixels, scaled down to " + std::to_string(scaledWidth) + " x " +
                        std::to_string(scaledHeight) + " to fit the graphics card's texture limit";
        bitmap.reset(FreeImage_Rescale(bitmap.get(), scaledWidth, scaledHeight, FILTER_BOX));
        if (!bitmap) return fail(": out of memory scaling it down");
    }
    if (!bitmapToPixels(bitmap.get(), result.pixels, result.opaque, cancel)) return fail("");
    return result;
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
ofImage_<PixelType>::ofImage_() = default;

// Not waiting for a decode under way: see ofImageDecodeThread.
template <typename PixelType>
ofImage_<PixelType>::~ofImage_() = default;

template <typename PixelType>
bool ofImage_<PixelType>::load(const std::string& path) {
    clear();
    // A picture larger than a texture can be would not show at all; it is
    // drawn stretched to the window anyway, so a smaller copy loses nothing.
    if (!ofLoadImage(pixels_, path, ofGetMaxTextureSize())) return false;
    textureDirty_ = true;
    if (of_detail::hasCurrentContext()) uploadTexture();
    return true;
}

template <typename PixelType>
void ofImage_<PixelType>::loadInBackground(const std::string& path) {
    clear();
    // Resolved and asked of the GL here: the decoding thread touches neither.
    decoding_ = std::make_unique<ofImageDecodeThread>(ofToDataPath(path), ofGetMaxTextureSize());
}

template <typename PixelType>
bool ofImage_<PixelType>::isLoading() const {
    return decoding_ != nullptr || arriving_.isAllocated();
}

template <typename PixelType>
void ofImage_<PixelType>::update(double budgetSeconds) {
    const auto start = std::chrono::steady_clock::now();
    if (decoding_) {
        if (!decoding_->done()) return;
        of_detail::ImageDecodeResult decoded = decoding_->take();
        decoding_.reset();
        if (!logDecode(decoded)) return;
        arriving_ = std::move(decoded.pixels);
        const int width = static_cast<int>(arriving_.getWidth());
        texture_.setup(width, static_cast<int>(arriving_.getHeight()), ofBandedTexture::rowsPerBand(width));
        texture_.setOpaque(decoded.opaque);
    }
    if (!arriving_.isAllocated()) return;
    while (!texture_.uploadNextBand(arriving_)) {
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= budgetSeconds) return;
    }
    pixels_ = std::move(arriving_);
    arriving_.clear();
    textureDirty_ = false;
}

template <typename PixelType>
void ofImage_<PixelType>::clear() {
    decoding_.reset();
    arriving_.clear();
    pixels_.clear();
    texture_.clear();
    textureDirty_ = false;
}

template <typename PixelType>
void ofImage_<PixelType>::uploadTexture() const {
    if (!textureDirty_) return;
    texture_.loadData(pixels_);
    // An image without transparency covers what lies beneath it: no
    // blending needed to draw it.
    texture_.setOpaque(pixels_.getNumChannels() != 4 ||
                       ofAllOpaque(pixels_.getData(), pixels_.getWidth() * pixels_.getHeight()));
    textureDirty_ = false;
}

template <typename PixelType>
const ofBandedTexture& ofImage_<PixelType>::getTexture() const {
    uploadTexture();
    return texture_;
}

template <typename PixelType>
void ofImage_<PixelType>::draw(float x, float y, float w, float h) const {
    if (!pixels_.isAllocated()) return;
    getTexture().draw(x, y, w, h);
}

template class ofImage_<unsigned char>;
