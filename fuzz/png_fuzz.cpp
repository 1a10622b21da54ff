// Feeds images made from arbitrary bytes through the PNG writer; every file
// it writes must be read back by libpng to exactly the pixels given, and its
// image data must inflate in zlib with a matching Adler-32. The bytes choose
// the channel count, the width (small, or near the 8192 and 16384 pixels
// where rows outgrow libdeflate's window and its stored blocks) and how each
// row is made: transparent, noise, runs, a single pixel, a copy of the row
// above or the input's own bytes. Transparent rows before and between rows
// with content move where the writer splices libdeflate's blocks in.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "DecodePng.h"
#include "InflatePng.h"
#include "ofPngWriter.h"

namespace {

// Reads the input front to back; once it runs out, bytes drawn from a
// generator seeded by the whole input, so that short inputs, which the
// fuzzer tries first, still make images of every kind.
struct Input {
    Input(const std::uint8_t* d, std::size_t n) : data(d), size(n) {
        for (std::size_t i = 0; i < n; ++i) state = (state ^ d[i]) * 0x100000001b3ull;
    }
    std::uint8_t byte() {
        if (at < size) return data[at++];
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint8_t>(state >> 56);
    }
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    std::uint64_t state = 0xcbf29ce484222325ull;
};

constexpr std::size_t kChannels[] = {1, 3, 4};
constexpr std::size_t kWide[] = {8190, 8191, 8192, 8193, 8194, 16382, 16383, 16384, 16385, 16386, 21845};
// Keeps one image small enough for thousands of runs a minute.
constexpr std::size_t kMaxBytes = 256u << 10;

void fail(const char* what) {
    std::fprintf(stderr, "PNG writer: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    const std::size_t channels = kChannels[in.byte() % 3];
    const std::uint8_t widthByte = in.byte();
    const std::size_t width = widthByte & 0x80 ? kWide[widthByte % (sizeof kWide / sizeof kWide[0])]
                                               : 1 + (std::size_t(widthByte) << 8 | in.byte()) % 1200;
    const std::size_t rowBytes = width * channels;
    const std::size_t height = std::min<std::size_t>(1 + in.byte() % 48, std::max<std::size_t>(1, kMaxBytes / rowBytes));
    std::uint32_t state = 0x9e3779b9u ^ (std::uint32_t(in.byte()) << 8 | in.byte());

    std::vector<unsigned char> pixels(rowBytes * height, 0);
    for (std::size_t y = 0; y < height; ++y) {
        unsigned char* row = pixels.data() + y * rowBytes;
        const std::uint8_t how = in.byte();
        switch (how % 7) {
            case 0: break;  // transparent
            case 1:         // noise
                for (std::size_t i = 0; i < rowBytes; ++i) {
                    state ^= state << 13;
                    state ^= state >> 17;
                    state ^= state << 5;
                    row[i] = static_cast<unsigned char>(state >> 24);
                }
                break;
            case 2: {  // runs of one value
                const std::uint8_t value = in.byte();
                const std::size_t run = 1 + in.byte();
                for (std::size_t i = 0; i < rowBytes; ++i) row[i] = (i / run) % 2 ? value : 0;
                break;
            }
            case 3: {  // one non-zero byte
                const std::size_t at = (std::size_t(in.byte()) << 8 | in.byte()) % rowBytes;
                row[at] = static_cast<unsigned char>(1 | in.byte());
                break;
            }
            case 4:  // the row above again
                if (y > 0) std::memcpy(row, row - rowBytes, rowBytes);
                break;
            case 5:  // the input's own bytes, repeated
                for (std::size_t i = 0; i < rowBytes; ++i) row[i] = size ? data[(in.at + i) % size] : 0;
                in.at += how / 7;
                break;
            default:  // noise with holes: zeros between random bytes
                for (std::size_t i = 0; i < rowBytes; ++i) {
                    state = state * 1664525u + 1013904223u;
                    row[i] = (state >> 28) < 5 ? static_cast<unsigned char>(state >> 20) : 0;
                }
                break;
        }
    }

    std::vector<unsigned char> png;
    if (!ofEncodePng(pixels.data(), width, height, channels, png)) fail("refused an image");
    const InflatedPng inflated = inflatePng(png);
    if (!inflated.ok) fail(inflated.problem.c_str());
    const DecodedPng decoded = decodePngBytes(png);
    if (!decoded.ok) fail("libpng could not read the file");
    if (decoded.width != width || decoded.height != height || decoded.samples != pixels) {
        fail("libpng read other pixels than were written");
    }
    return 0;
}
