#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "ofBandedTexture.h"
#include "ofPixels.h"

enum ofImageQualityType {
    OF_IMAGE_QUALITY_BEST = 0,
    OF_IMAGE_QUALITY_HIGH,
    OF_IMAGE_QUALITY_MEDIUM,
    OF_IMAGE_QUALITY_LOW,
    OF_IMAGE_QUALITY_WORST,
};

class ofImageDecodeThread;

// An image file in memory (RGBA pixels) with a texture for drawing.
template <typename PixelType>
class ofImage_ {
public:
    ofImage_();
    ~ofImage_();
    ofImage_(const ofImage_&) = delete;
    ofImage_& operator=(const ofImage_&) = delete;

    // Decodes PNG, JPEG, GIF (anything FreeImage reads) into RGBA. On
    // failure logs an error and leaves the image empty. Relative paths go
    // through the data folder. With a GL context, a picture larger than the
    // texture limit is scaled down to fit (see ofLoadImage).
    bool load(const std::string& path);
    // The same without waiting: the picture is decoded (and scaled down) on
    // a thread of its own, and update() puts it on the GL. Until then the
    // image is empty and draws nothing; a refusal, or a picture scaled down,
    // is logged by the update() that learns of it. clear() or another load
    // gives up a pending one without waiting for it.
    void loadInBackground(const std::string& path);
    // A load in the background is under way (decoding or going up).
    bool isLoading() const;
    // Main thread, once a frame while loading: takes the decoded picture
    // when it is ready and puts bands of it on the GL (see ofBandedTexture)
    // for about `budgetSeconds`, at least one; the image has its pixels once
    // the last is up.
    void update(double budgetSeconds = 0.015);
    void clear();
    bool isAllocated() const { return pixels_.isAllocated(); }
    const ofPixels_<PixelType>& getPixels() const { return pixels_; }
    ofPixels_<PixelType>& getPixels() { return pixels_; }
    // Stretched into the rectangle, aspect ratio ignored.
    void draw(float x, float y, float w, float h) const;
    void draw(float x, float y) const { draw(x, y, getWidth(), getHeight()); }
    float getWidth() const { return static_cast<float>(pixels_.getWidth()); }
    float getHeight() const { return static_cast<float>(pixels_.getHeight()); }
    const ofBandedTexture& getTexture() const;

private:
    void uploadTexture() const;

    ofPixels_<PixelType> pixels_;
    mutable ofBandedTexture texture_;
    mutable bool textureDirty_ = false;
    // A load in the background: its decode, then its picture going up.
    std::unique_ptr<ofImageDecodeThread> decoding_;
    ofPixels_<PixelType> arriving_;
};

using ofImage = ofImage_<unsigned char>;

// Writes the pixels (top row first). A relative path goes through the data
// folder; missing folders are created; the format comes from a file already
// at the path, else from the extension. PNG is written by a fast encoder,
// other formats through FreeImage. The file is replaced only once the whole
// picture is written, never opened when it is not a regular file (see
// ofWriteFileWhole). Returns whether the file was written.
bool ofSaveImage(const ofPixels& pixels, const std::string& path,
                 ofImageQualityType quality = OF_IMAGE_QUALITY_BEST);
// The same; when nothing is written, `failure` says why.
bool ofSaveImage(const ofPixels& pixels, const std::string& path, ofImageQualityType quality, std::string& failure);
// The same for pixels whose rows marked in `emptyRows` (one byte a row, top
// first, non-zero: transparent) were never cleared, as ofCopyReadbackToPixels
// leaves them: the file holds zeros there. PNG skips those rows without
// reading them; other formats get them cleared in `pixels` first. A map of
// another length than the pixels' height writes nothing.
bool ofSaveImage(ofPixels& pixels, const std::vector<unsigned char>& emptyRows, const std::string& path,
                 ofImageQualityType quality, std::string& failure);
// Decodes into RGBA, 8 bits a channel (16-bit and grey pictures included).
// A picture whose header claims more than ofImageMaxPixels (for a GIF: any
// of its frames), or whose format tells no size before decoding, is refused
// before anything is decoded, with the reason in the log. With maxSide > 0 a
// picture wider or taller than that is scaled down, keeping its shape, until
// it fits. Nothing but a regular file is opened (a named pipe is refused).
const unsigned ofImageMaxSide = 16384;
const unsigned long long ofImageMaxPixels = 1ull * ofImageMaxSide * ofImageMaxSide;
bool ofLoadImage(ofPixels& pixels, const std::string& path);
bool ofLoadImage(ofPixels& pixels, const std::string& path, int maxSide);

namespace of_detail {

// What decoding a picture file gave.
struct ImageDecodeResult {
    ofPixels pixels;      // RGBA; empty when it failed
    bool opaque = false;  // every alpha is 255
    std::string error;    // the error line to log when it failed
    std::string notice;   // the notice line to log when it was scaled down
};

// Decodes the picture at `path` (resolved already) as ofLoadImage does, but
// logs nothing. Opens nothing but a regular file. Once `cancel` (may be
// null) is set, reads come back empty and the decode ends early, failed;
// a JPEG's decoder still runs to the end of its picture first.
ImageDecodeResult decodeImageFile(const std::string& path, int maxSide, const std::atomic<bool>* cancel);

}  // namespace of_detail
