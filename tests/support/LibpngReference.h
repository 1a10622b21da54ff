#pragma once

// The size libpng's own encoder gets for an RGBA picture at compression
// level 6 with its adaptive filters: the yardstick our PNG writer's output
// is held against, by the PNG tests and the PNG benchmark alike. Header only
// so the benchmarks can use it without the test support library.

#include <png.h>

#include <cstddef>
#include <vector>

#include "ofPixels.h"

inline std::size_t libpngLevel6Size(const ofPixels& px) {
    std::vector<unsigned char> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return 0;
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* v = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(p));
            v->insert(v->end(), data, data + n);
        },
        [](png_structp) {});
    png_set_compression_level(png, 6);
    png_set_IHDR(png, info, png_uint_32(px.getWidth()), png_uint_32(px.getHeight()), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (std::size_t y = 0; y < px.getHeight(); ++y)
        png_write_row(png, const_cast<unsigned char*>(px.getData() + y * px.getWidth() * 4));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out.size();
}
