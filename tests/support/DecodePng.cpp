#include "DecodePng.h"

#include <png.h>

DecodedPng decodePng(const std::string& path) {
    DecodedPng out;
    decodePng(path, out);
    return out;
}

namespace {

// Reads the image that `image` has begun to read into `out`.
void finishDecoding(png_image& image, DecodedPng& out) {
    // Decoded in the format the file declares, never converted: a converted
    // decode would hide a file written in the wrong format.
    out.format = image.format;
    out.channels = PNG_IMAGE_SAMPLE_CHANNELS(image.format);
    out.samples.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.samples.data(), 0, nullptr)) {
        png_image_free(&image);
        return;
    }
    out.width = image.width;
    out.height = image.height;
    out.ok = true;
}

void reset(DecodedPng& out) {
    out.ok = false;
    out.width = out.height = out.format = 0;
    out.channels = 0;
}

}  // namespace

void decodePng(const std::string& path, DecodedPng& out) {
    reset(out);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        out.samples.clear();
        return;
    }
    finishDecoding(image, out);
}

DecodedPng decodePngBytes(const std::vector<unsigned char>& file) {
    DecodedPng out;
    decodePngBytes(file, out);
    return out;
}

void decodePngBytes(const std::vector<unsigned char>& file, DecodedPng& out) {
    reset(out);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
        out.samples.clear();
        return;
    }
    finishDecoding(image, out);
}
