#include "ofPngWriter.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

// The IDAT stream is one deflate block with the fixed Huffman codes. A
// single block can be built run by run (cheap zero runs, matched content),
// which libdeflate's whole-buffer API cannot do; libdeflate supplies the
// checksums.

namespace {

constexpr std::array<std::uint16_t, 29> kLengthBase{3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                    2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> kDistBase{1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                                  33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                                  1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> kDistExtra{0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                                  6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

std::uint32_t reverseBits(std::uint32_t code, int length) {
    std::uint32_t r = 0;
    for (int i = 0; i < length; ++i) r |= ((code >> i) & 1u) << (length - 1 - i);
    return r;
}

struct Code {
    std::uint32_t bits;  // ready to write LSB first
    std::uint8_t length;
};

struct FixedTables {
    std::array<Code, 288> literal{};
    std::array<Code, 259> length{};  // symbol code plus extra bits, by match length
    std::array<Code, 30> distance{};
    std::array<std::uint8_t, 512> distSymbolSmall{};  // distances 1..512

    FixedTables() {
        for (int v = 0; v < 288; ++v) {
            std::uint32_t code;
            int len;
            if (v < 144) { code = 0x30 + v; len = 8; }
            else if (v < 256) { code = 0x190 + (v - 144); len = 9; }
            else if (v < 280) { code = v - 256; len = 7; }
            else { code = 0xC0 + (v - 280); len = 8; }
            literal[v] = {reverseBits(code, len), static_cast<std::uint8_t>(len)};
        }
        for (int len = 3; len <= 258; ++len) {
            int s = 28;
            while (kLengthBase[s] > len) --s;
            const Code sym = literal[257 + s];
            length[len] = {sym.bits | (static_cast<std::uint32_t>(len - kLengthBase[s]) << sym.length),
                           static_cast<std::uint8_t>(sym.length + kLengthExtra[s])};
        }
        for (int s = 0; s < 30; ++s) distance[s] = {reverseBits(s, 5), 5};
        for (int d = 1; d <= 512; ++d) {
            int s = 29;
            while (kDistBase[s] > d) --s;
            distSymbolSmall[d - 1] = static_cast<std::uint8_t>(s);
        }
    }

    int distanceSymbol(int d) const {
        if (d <= 512) return distSymbolSmall[d - 1];
        int s = 29;
        while (kDistBase[s] > d) --s;
        return s;
    }
};

const FixedTables& tables() {
    static const FixedTables t;
    return t;
}

class BitWriter {
public:
    explicit BitWriter(std::vector<unsigned char>& out) : out_(out) {}
    void put(std::uint32_t bits, int count) {
        acc_ |= static_cast<std::uint64_t>(bits) << used_;
        used_ += count;
        if (used_ >= 32) {
            const std::uint32_t word = static_cast<std::uint32_t>(acc_);
            out_.push_back(static_cast<unsigned char>(word));
            out_.push_back(static_cast<unsigned char>(word >> 8));
            out_.push_back(static_cast<unsigned char>(word >> 16));
            out_.push_back(static_cast<unsigned char>(word >> 24));
            acc_ >>= 32;
            used_ -= 32;
        }
    }
    void flush() {
        while (used_ > 0) {
            out_.push_back(static_cast<unsigned char>(acc_));
            acc_ >>= 8;
            used_ = used_ > 8 ? used_ - 8 : 0;
        }
    }

private:
    std::vector<unsigned char>& out_;
    std::uint64_t acc_ = 0;
    int used_ = 0;
};

class FixedDeflater {
public:
    explicit FixedDeflater(std::vector<unsigned char>& out) : bits_(out), t_(tables()) {
        bits_.put(1, 1);  // final block
        bits_.put(1, 2);  // fixed Huffman codes
        head_.fill(0);
    }

    void literal(unsigned char v) {
        const Code& c = t_.literal[v];
        bits_.put(c.bits, c.length);
    }

    void match(int length, int distance) {
        const Code& l = t_.length[length];
        bits_.put(l.bits, l.length);
        const int s = t_.distanceSymbol(distance);
        const Code& d = t_.distance[s];
        bits_.put(d.bits | (static_cast<std::uint32_t>(distance - kDistBase[s]) << 5), 5 + kDistExtra[s]);
    }

    // n zero bytes; `previousIsZero` says whether the byte before them (if
    // any) is zero, which lets the run start with a distance-1 match.
    void zeroRun(std::size_t n, bool previousIsZero) {
        if (n == 0) return;
        if (!previousIsZero) {
            literal(0);
            --n;
        }
        while (n >= 258) {
            match(258, 1);
            n -= 258;
        }
        if (n >= 3) {
            match(static_cast<int>(n), 1);
        } else {
            while (n-- > 0) literal(0);
        }
    }

    // Greedy LZ77 over one contiguous segment; matches stay inside it.
    void segment(const unsigned char* data, std::size_t size) {
        head_.fill(0);  // positions are segment-local
        std::size_t i = 0;
        while (i + 4 <= size) {
            std::uint32_t word;
            std::memcpy(&word, data + i, 4);
            const std::uint32_t h = (word * 2654435761u) >> (32 - kHashBits);
            const std::uint32_t candidate = head_[h];
            head_[h] = static_cast<std::uint32_t>(i + 1);
            if (candidate != 0) {
                const std::size_t c = candidate - 1;
                const std::size_t distance = i - c;
                if (distance <= 32768) {
                    std::uint32_t other;
                    std::memcpy(&other, data + c, 4);
                    if (other == word) {
                        std::size_t len = 4;
                        const std::size_t limit = std::min<std::size_t>(258, size - i);
                        while (len < limit && data[c + len] == data[i + len]) ++len;
                        match(static_cast<int>(len), static_cast<int>(distance));
                        i += len;
                        continue;
                    }
                }
            }
            literal(data[i]);
            ++i;
        }
        while (i < size) literal(data[i++]);
    }

    void finish() {
        const Code& eob = t_.literal[256];
        bits_.put(eob.bits, eob.length);
        bits_.flush();
    }

private:
    static constexpr int kHashBits = 15;
    BitWriter bits_;
    const FixedTables& t_;
    std::array<std::uint32_t, 1u << kHashBits> head_;
};

bool rowIsZero(const unsigned char* row, std::size_t bytes) {
    std::size_t i = 0;
    std::uint64_t acc = 0;
    for (; i + 8 <= bytes; i += 8) {
        std::uint64_t v;
        std::memcpy(&v, row + i, 8);
        acc |= v;
    }
    for (; i < bytes; ++i) acc |= row[i];
    return acc == 0;
}

std::uint32_t adlerOfZeros(std::uint32_t adler, std::size_t n) {
    constexpr std::uint64_t mod = 65521;
    const std::uint64_t s1 = adler & 0xffffu;
    const std::uint64_t s2 = ((adler >> 16) + (s1 * (n % mod))) % mod;
    return static_cast<std::uint32_t>((s2 << 16) | s1);
}

void putBigEndian(std::vector<unsigned char>& out, std::uint32_t v) {
    out.push_back(static_cast<unsigned char>(v >> 24));
    out.push_back(static_cast<unsigned char>(v >> 16));
    out.push_back(static_cast<unsigned char>(v >> 8));
    out.push_back(static_cast<unsigned char>(v));
}

// Appends a chunk: length, type, data, CRC of type and data.
void putChunk(std::vector<unsigned char>& out, const char* type, const unsigned char* data, std::size_t size) {
    putBigEndian(out, static_cast<std::uint32_t>(size));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    if (size) out.insert(out.end(), data, data + size);
    putBigEndian(out, static_cast<std::uint32_t>(libdeflate_crc32(0, out.data() + typeAt, size + 4)));
}

}  // namespace

bool ofEncodePng(const unsigned char* pixels, std::size_t width, std::size_t height, std::size_t channels,
                 std::vector<unsigned char>& out) {
    if (!pixels || width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu) return false;
    unsigned char colourType;
    switch (channels) {
        case 1: colourType = 0; break;
        case 3: colourType = 2; break;
        case 4: colourType = 6; break;
        default: return false;
    }
    const std::size_t rowBytes = width * channels;

    std::vector<unsigned char> idat;
    idat.reserve(64 * 1024);
    idat.push_back(0x78);  // zlib: deflate, 32 KiB window
    idat.push_back(0x01);  // no dictionary, check bits
    std::uint32_t adler = 1;
    {
        FixedDeflater deflater(idat);
        std::vector<unsigned char> segment;
        bool previousZero = false;
        bool started = false;
        std::size_t y = 0;
        while (y < height) {
            const bool zero = rowIsZero(pixels + y * rowBytes, rowBytes);
            std::size_t end = y + 1;
            while (end < height && rowIsZero(pixels + end * rowBytes, rowBytes) == zero) ++end;
            if (zero) {
                const std::size_t n = (end - y) * (rowBytes + 1);  // filter byte 0 + zero pixels
                deflater.zeroRun(n, started && previousZero);
                adler = adlerOfZeros(adler, n);
                previousZero = true;
            } else {
                segment.resize((end - y) * (rowBytes + 1));
                unsigned char* dst = segment.data();
                for (std::size_t r = y; r < end; ++r) {
                    *dst++ = 0;  // filter: none
                    std::memcpy(dst, pixels + r * rowBytes, rowBytes);
                    dst += rowBytes;
                }
                deflater.segment(segment.data(), segment.size());
                adler = static_cast<std::uint32_t>(libdeflate_adler32(adler, segment.data(), segment.size()));
                previousZero = segment.back() == 0;
            }
            started = true;
            y = end;
        }
        deflater.finish();
    }
    putBigEndian(idat, adler);

    out.clear();
    out.reserve(idat.size() + 64);
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    out.insert(out.end(), signature, signature + 8);
    unsigned char ihdr[13];
    const std::uint32_t w = static_cast<std::uint32_t>(width), h = static_cast<std::uint32_t>(height);
    ihdr[0] = w >> 24; ihdr[1] = w >> 16; ihdr[2] = w >> 8; ihdr[3] = w;
    ihdr[4] = h >> 24; ihdr[5] = h >> 16; ihdr[6] = h >> 8; ihdr[7] = h;
    ihdr[8] = 8;  // bit depth
    ihdr[9] = colourType;
    ihdr[10] = 0;  // deflate
    ihdr[11] = 0;  // adaptive filtering
    ihdr[12] = 0;  // no interlace
    putChunk(out, "IHDR", ihdr, sizeof ihdr);
    putChunk(out, "IDAT", idat.data(), idat.size());
    putChunk(out, "IEND", nullptr, 0);
    return true;
}
