/*
 * Holds an image as one flat vector of width × height × channels elements. allocate sets the sizes
 * and zeroes the vector, setFromPixels allocates and then copies, and clear empties it. The
 * getters read fields that allocate and clear keep in step with the vector.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

enum ofImageType {
    OF_IMAGE_GRAYSCALE = 0,
    OF_IMAGE_COLOR,
    OF_IMAGE_COLOR_ALPHA,
};

// An image in memory: rows top first, channels interleaved.
template <typename PixelType>
class ofPixels_ {
public:
    void allocate(std::size_t width, std::size_t height, ofImageType type) {
        // Grayscale gives 1 channel, colour gives 3, and any other value gives 4.
        allocate(width, height, type == OF_IMAGE_GRAYSCALE ? 1 : type == OF_IMAGE_COLOR ? 3 : 4);
    }
    void allocate(std::size_t width, std::size_t height, std::size_t channels) {
        width_ = width;
        height_ = height;
        channels_ = channels;
        // Every element is reset to zero, so a 2×2 colour image holds 12 zeros.
        data_.assign(width * height * channels, PixelType(0));
    }
    void setFromPixels(const PixelType* data, std::size_t width, std::size_t height, std::size_t channels) {
        allocate(width, height, channels);
        // Reads exactly width*height*channels elements from data; a null pointer leaves the image
        // zeroed.
        if (data) std::copy(data, data + data_.size(), data_.begin());
    }
    void clear() {
        data_.clear();
        // Asks the vector to give back its storage as well as empty it.
        data_.shrink_to_fit();
        width_ = height_ = channels_ = 0;
    }

    PixelType* getData() { return data_.data(); }
    const PixelType* getData() const { return data_.data(); }
    std::size_t getWidth() const { return width_; }
    std::size_t getHeight() const { return height_; }
    std::size_t getNumChannels() const { return channels_; }
    ofImageType getImageType() const {
        // Any channel count other than 1 or 3, including 0 after clear, reports colour-alpha.
        return channels_ == 1 ? OF_IMAGE_GRAYSCALE : channels_ == 3 ? OF_IMAGE_COLOR : OF_IMAGE_COLOR_ALPHA;
    }
    // Checks the vector, so an image with zero width or height counts as unallocated.
    bool isAllocated() const { return !data_.empty(); }
    // Number of elements (width x height x channels).
    std::size_t size() const { return data_.size(); }
    std::size_t getTotalBytes() const { return data_.size() * sizeof(PixelType); }
    // Unchecked; channel c of pixel (x, y) sits at index (y*width + x)*channels + c.
    PixelType& operator[](std::size_t i) { return data_[i]; }
    const PixelType& operator[](std::size_t i) const { return data_[i]; }

private:
    std::vector<PixelType> data_;
    std::size_t width_ = 0;
    std::size_t height_ = 0;
    std::size_t channels_ = 0;
};

using ofPixels = ofPixels_<unsigned char>;
