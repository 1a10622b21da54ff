#include "DecodePng.h"

#include <png.h>

DecodedPng decodePng(const std::string& path) {
    DecodedPng out;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
    // Decoded in the format the file declares, never converted: a converted
    // decode would hide a file written in the wrong format.
    out.format = image.format;
    out.channels = PNG_IMAGE_SAMPLE_CHANNELS(image.format);
    out.samples.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.samples.data(), 0, nullptr)) {
        png_image_free(&image);
        return out;
    }
    out.width = image.width;
    out.height = image.height;
    out.ok = true;
    return out;
}
