#include "ofPngWriter.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

// Transparent rows are coded by hand as long distance-1 matches in small
// fixed-Huffman blocks, which costs almost nothing; libdeflate's matcher
// would spend most of a frame on them. Rows with content are filtered and
// compressed by libdeflate. Its whole-buffer output is a complete deflate
// stream, so to carry on after it the writer walks its blocks to find where
// the final one starts (its "final" bit is cleared) and where it ends, and
// copies exactly those bits into the one zlib stream a PNG holds. The copy
// lands at whatever bit the stream has reached, so a stored block cannot go
// over as bits: its lengths and bytes begin at a byte boundary of the stream
// that holds it, and are rewritten at the boundary of ours.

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
            const unsigned char bytes[4] = {static_cast<unsigned char>(word), static_cast<unsigned char>(word >> 8),
                                            static_cast<unsigned char>(word >> 16),
                                            static_cast<unsigned char>(word >> 24)};
            out_.insert(out_.end(), bytes, bytes + 4);
            acc_ >>= 32;
            used_ -= 32;
        }
    }
    // Appends bits [from, to) of `data` (`size` bytes, LSB first), with the
    // bit at index `clear` forced to zero.
    void copyBits(const unsigned char* data, std::size_t size, std::size_t from, std::size_t to, std::size_t clear) {
        std::size_t i = from;
        for (; i + 32 <= to; i += 32) {
            std::uint32_t word = load32(data, size, i);
            if (clear >= i && clear < i + 32) word &= ~(1u << (clear - i));
            put(word, 32);
        }
        if (i < to) {
            const int rest = static_cast<int>(to - i);
            std::uint32_t word = load32(data, size, i) & ((1u << rest) - 1u);
            if (clear >= i && clear < to) word &= ~(1u << (clear - i));
            put(word, rest);
        }
    }
    // Zero bits up to the next byte boundary, as a stored block's header has.
    void alignToByte() { put(0, (8 - used_ % 8) % 8); }
    // Whole bytes; only after alignToByte.
    void putBytes(const unsigned char* data, std::size_t n) {
        std::size_t i = 0;
        for (; i + 4 <= n; i += 4) {
            std::uint32_t word;
            std::memcpy(&word, data + i, 4);
            put(word, 32);
        }
        for (; i < n; ++i) put(data[i], 8);
    }
    void flush() {
        while (used_ > 0) {
            out_.push_back(static_cast<unsigned char>(acc_));
            acc_ >>= 8;
            used_ = used_ > 8 ? used_ - 8 : 0;
        }
    }

private:
    // The 32 bits from bit `bit` on (zeros past the end).
    static std::uint32_t load32(const unsigned char* data, std::size_t size, std::size_t bit) {
        const std::size_t byte = bit / 8;
        std::uint64_t v = 0;
        if (byte + 8 <= size) {
            std::memcpy(&v, data + byte, 8);
        } else {
            for (std::size_t k = 0; byte + k < size && k < 8; ++k) v |= std::uint64_t(data[byte + k]) << (8 * k);
        }
        return static_cast<std::uint32_t>(v >> (bit % 8));
    }

    std::vector<unsigned char>& out_;
    std::uint64_t acc_ = 0;
    int used_ = 0;
};

class FixedDeflater {
public:
    explicit FixedDeflater(BitWriter& bits) : bits_(bits), t_(tables()) {}

    void beginBlock(bool final) {
        bits_.put(final ? 1 : 0, 1);
        bits_.put(1, 2);  // fixed Huffman codes
    }
    void endBlock() {
        const Code& eob = t_.literal[256];
        bits_.put(eob.bits, eob.length);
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

    // Greedy LZ77 over one contiguous segment; matches stay inside it. Only
    // used when libdeflate's output cannot be taken over.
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

private:
    static constexpr int kHashBits = 15;
    BitWriter& bits_;
    const FixedTables& t_;
    std::array<std::uint32_t, 1u << kHashBits> head_{};
};

// Reads a raw deflate stream far enough to know its block boundaries: the
// bit where the final block starts and the bit just after its end-of-block
// code. Symbols are decoded but nothing is copied.
class DeflateWalker {
public:
    struct Result {
        bool ok = false;
        std::size_t finalBlockBit = 0;
        std::size_t endBit = 0;
    };
    // A stored block: the bit its 3-bit header starts at, the byte its
    // LEN/NLEN start at, and the number of bytes it holds.
    struct Stored {
        std::size_t headerBit;
        std::size_t lengthByte;
        std::size_t size;
    };
    // The stored blocks the last walk passed, in stream order.
    const std::vector<Stored>& storedBlocks() const { return stored_; }

    Result walk(const unsigned char* data, std::size_t size) {
        data_ = data;
        size_ = size;
        pos_ = 0;
        stored_.clear();
        Result r;
        for (;;) {
            const std::size_t blockStart = pos_;
            std::uint32_t header;
            if (!read(3, header)) return r;
            const bool final = header & 1u;
            const std::uint32_t type = header >> 1;
            bool ok = false;
            if (type == 0) ok = storedBlock(blockStart);
            else if (type == 1) ok = fixedBlock();
            else if (type == 2) ok = dynamicBlock();
            if (!ok) return r;
            if (final) {
                r.ok = true;
                r.finalBlockBit = blockStart;
                r.endBit = pos_;
                return r;
            }
        }
    }

private:
    static constexpr int kMaxBits = 15;

    bool read(int count, std::uint32_t& value) {
        if (pos_ + count > size_ * 8) return false;
        value = static_cast<std::uint32_t>(peek() & ((1u << count) - 1u));
        pos_ += count;
        return true;
    }
    // The next 32 bits (zeros past the end).
    std::uint32_t peek() const {
        const std::size_t byte = pos_ / 8;
        std::uint64_t v = 0;
        if (byte + 8 <= size_) {
            std::memcpy(&v, data_ + byte, 8);
        } else {
            for (std::size_t i = 0; byte + i < size_ && i < 8; ++i) v |= std::uint64_t(data_[byte + i]) << (8 * i);
        }
        return static_cast<std::uint32_t>(v >> (pos_ % 8));
    }
    // A canonical code: a direct table for codes up to kFastBits long, and
    // the per-length counts and sorted symbols for the rare longer ones.
    struct Huffman {
        std::vector<std::uint16_t> fast;  // symbol << 4 | length; 0: longer or no code
        int perLength[kMaxBits + 1] = {};
        std::vector<std::uint16_t> sorted;
    };
    static constexpr int kFastBits = 10;

    bool decode(const Huffman& h, int& symbol) {
        const std::uint32_t bits = peek();
        const std::uint16_t e = h.fast[bits & ((1u << kFastBits) - 1u)];
        int length = e & 15;
        if (length != 0) {
            symbol = e >> 4;
        } else {
            // Bit by bit past the table, as codes are defined: MSB first.
            int code = 0, first = 0, index = 0;
            length = 0;
            for (int len = 1; len <= kMaxBits; ++len) {
                code |= (bits >> (len - 1)) & 1;
                const int count = h.perLength[len];
                if (code - count < first) {
                    symbol = h.sorted[index + (code - first)];
                    length = len;
                    break;
                }
                index += count;
                first = (first + count) << 1;
                code <<= 1;
            }
            if (length == 0) return false;
        }
        if (pos_ + length > size_ * 8) return false;
        pos_ += length;
        return true;
    }
    static bool build(const std::uint8_t* lengths, int count, Huffman& h) {
        h.fast.assign(std::size_t(1) << kFastBits, 0);
        std::fill(std::begin(h.perLength), std::end(h.perLength), 0);
        for (int i = 0; i < count; ++i) ++h.perLength[lengths[i]];
        h.perLength[0] = 0;
        int next[kMaxBits + 2] = {};
        int offsets[kMaxBits + 2] = {};
        int code = 0;
        for (int len = 1; len <= kMaxBits; ++len) {
            code = (code + h.perLength[len - 1]) << 1;
            next[len] = code;
            offsets[len + 1] = offsets[len] + h.perLength[len];
        }
        h.sorted.assign(static_cast<std::size_t>(offsets[kMaxBits + 1]), 0);
        for (int sym = 0; sym < count; ++sym) {
            const int len = lengths[sym];
            if (len == 0) continue;
            h.sorted[static_cast<std::size_t>(offsets[len]++)] = static_cast<std::uint16_t>(sym);
            const std::uint32_t c = static_cast<std::uint32_t>(next[len]++);
            if (c >= (1u << len)) return false;  // over-subscribed
            if (len > kFastBits) continue;
            const std::uint32_t reversed = reverseBits(c, len);
            for (std::uint32_t fill = reversed; fill < h.fast.size(); fill += 1u << len)
                h.fast[fill] = static_cast<std::uint16_t>(sym << 4 | len);
        }
        return true;
    }
    bool storedBlock(std::size_t headerBit) {
        pos_ = (pos_ + 7) / 8 * 8;
        const std::size_t lengthByte = pos_ / 8;
        std::uint32_t len, nlen;
        if (!read(16, len) || !read(16, nlen) || (len ^ 0xffffu) != nlen) return false;
        if (pos_ + std::size_t(len) * 8 > size_ * 8) return false;
        pos_ += std::size_t(len) * 8;
        stored_.push_back({headerBit, lengthByte, len});
        return true;
    }
    bool fixedBlock() {
        if (fixedLiteral_.fast.empty()) {
            std::uint8_t lengths[320];
            for (int i = 0; i < 144; ++i) lengths[i] = 8;
            for (int i = 144; i < 256; ++i) lengths[i] = 9;
            for (int i = 256; i < 280; ++i) lengths[i] = 7;
            for (int i = 280; i < 288; ++i) lengths[i] = 8;
            for (int i = 288; i < 320; ++i) lengths[i] = 5;
            build(lengths, 288, fixedLiteral_);
            build(lengths + 288, 30, fixedDistance_);
        }
        return symbols(fixedLiteral_, fixedDistance_);
    }
    bool dynamicBlock() {
        std::uint32_t hlit, hdist, hclen;
        if (!read(5, hlit) || !read(5, hdist) || !read(4, hclen)) return false;
        hlit += 257;
        hdist += 1;
        hclen += 4;
        static const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        std::uint8_t codeLengths[19] = {};
        for (std::uint32_t i = 0; i < hclen; ++i) {
            std::uint32_t v;
            if (!read(3, v)) return false;
            codeLengths[order[i]] = static_cast<std::uint8_t>(v);
        }
        if (!build(codeLengths, 19, lengthTable_)) return false;
        std::uint8_t lengths[320] = {};
        std::uint32_t n = 0;
        while (n < hlit + hdist) {
            int sym;
            if (!decode(lengthTable_, sym)) return false;
            std::uint32_t repeat = 0, extra = 0;
            std::uint8_t value = 0;
            if (sym < 16) {
                lengths[n++] = static_cast<std::uint8_t>(sym);
                continue;
            } else if (sym == 16) {
                if (n == 0 || !read(2, extra)) return false;
                value = lengths[n - 1];
                repeat = 3 + extra;
            } else if (sym == 17) {
                if (!read(3, extra)) return false;
                repeat = 3 + extra;
            } else {
                if (!read(7, extra)) return false;
                repeat = 11 + extra;
            }
            if (n + repeat > hlit + hdist) return false;
            while (repeat--) lengths[n++] = value;
        }
        if (!build(lengths, static_cast<int>(hlit), literal_) ||
            !build(lengths + hlit, static_cast<int>(hdist), distance_))
            return false;
        return symbols(literal_, distance_);
    }
    bool symbols(const Huffman& lit, const Huffman& dist) {
        for (;;) {
            int sym;
            if (!decode(lit, sym)) return false;
            if (sym < 256) continue;
            if (sym == 256) return true;
            const int l = sym - 257;
            if (l >= 29) return false;
            pos_ += kLengthExtra[l];
            int d;
            if (!decode(dist, d) || d >= 30) return false;
            pos_ += kDistExtra[d];
            if (pos_ > size_ * 8) return false;
        }
    }

    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t pos_ = 0;
    std::vector<Stored> stored_;
    Huffman lengthTable_, literal_, distance_, fixedLiteral_, fixedDistance_;
};

// libpng's filter heuristic: the sum of the filtered bytes taken as signed
// magnitudes; the smallest sum wins.
inline unsigned magnitude(unsigned char v) { return v < 128 ? v : 256u - v; }


// First and one-past-last non-zero byte, or an empty range.
std::pair<std::size_t, std::size_t> nonZeroSpan(const unsigned char* row, std::size_t bytes) {
    // 32 bytes a test first: the transparent margins of a caption row are
    // long, and one branch per word would cost more than the OR.
    const auto any32 = [](const unsigned char* p) {
        std::uint64_t v[4];
        std::memcpy(v, p, 32);
        return (v[0] | v[1] | v[2] | v[3]) != 0;
    };
    std::size_t first = 0;
    while (first + 32 <= bytes && !any32(row + first)) first += 32;
    for (std::uint64_t v; first + 8 <= bytes; first += 8) {
        std::memcpy(&v, row + first, 8);
        if (v) break;
    }
    while (first < bytes && row[first] == 0) ++first;
    if (first == bytes) return {0, 0};
    std::size_t last = bytes;
    while (last >= first + 32 && !any32(row + last - 32)) last -= 32;
    for (std::uint64_t v; last >= first + 8; last -= 8) {
        std::memcpy(&v, row + last - 8, 8);
        if (v) break;
    }
    while (row[last - 1] == 0) --last;
    return {first, last};
}

// Writes filter byte and filtered row to `dst` (rowBytes + 1 bytes): SUB or
// Paeth, whichever libpng's heuristic prefers. `above` is the row above (all
// zeros for the first row) and `aboveSpan` its non-zero span. Outside the
// span where this row or the one above holds anything (plus one pixel for
// SUB's reach) every filter yields zeros, so only that span is computed.
// Returns this row's non-zero span, which is the next row's `aboveSpan`.
std::pair<std::size_t, std::size_t> filterRow(const unsigned char* row, const unsigned char* above,
                                              std::pair<std::size_t, std::size_t> aboveSpan, std::size_t rowBytes,
                                              std::size_t bpp, unsigned char* dst, unsigned char* scratch) {
    const std::pair<std::size_t, std::size_t> own = nonZeroSpan(row, rowBytes);
    std::pair<std::size_t, std::size_t> span = own;
    if (aboveSpan.first != aboveSpan.second) {
        if (span.first == span.second) span = aboveSpan;
        else span = {std::min(span.first, aboveSpan.first), std::max(span.second, aboveSpan.second)};
    }
    std::size_t from = span.first - span.first % bpp;
    std::size_t to = std::min(rowBytes, span.second + bpp);
    if (span.first == span.second) from = to = 0;

    unsigned char* sub = dst + 1;
    unsigned char* paeth = scratch;
    unsigned sumSub = 0, sumPaeth = 0;
    std::size_t i = from;
    for (; i < to && i < bpp; ++i) {  // no left neighbour: both filters see a = c = 0
        const unsigned char s = row[i];
        const unsigned char p = static_cast<unsigned char>(row[i] - above[i]);
        sub[i] = s;
        paeth[i] = p;
        sumSub += magnitude(s);
        sumPaeth += magnitude(p);
    }
    // Branch-free, so the compiler can run it over many bytes at once.
    for (; i < to; ++i) {
        // 16-bit lanes hold every intermediate (|a + b - 2c| <= 510) and
        // let the vectoriser take twice the bytes per step of int lanes.
        const std::int16_t a = row[i - bpp], b = above[i], c = above[i - bpp];
        const std::int16_t bc = static_cast<std::int16_t>(b - c), ac = static_cast<std::int16_t>(a - c);
        const std::int16_t pa = static_cast<std::int16_t>(bc < 0 ? -bc : bc);
        const std::int16_t pb = static_cast<std::int16_t>(ac < 0 ? -ac : ac);
        const std::int16_t abc = static_cast<std::int16_t>(ac + bc);
        const std::int16_t pc = static_cast<std::int16_t>(abc < 0 ? -abc : abc);
        const std::int16_t predicted = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
        const std::uint8_t s = static_cast<std::uint8_t>(row[i] - a);
        const std::uint8_t p = static_cast<std::uint8_t>(row[i] - predicted);
        sub[i] = s;
        paeth[i] = p;
        sumSub += static_cast<std::uint8_t>(s < 128 ? s : 256 - s);
        sumPaeth += static_cast<std::uint8_t>(p < 128 ? p : 256 - p);
    }
    std::memset(sub, 0, from);
    std::memset(sub + to, 0, rowBytes - to);
    if (sumPaeth < sumSub) {
        dst[0] = 4;
        std::memcpy(sub + from, paeth + from, to - from);
    } else {
        dst[0] = 1;
    }
    return own;
}

// A dynamic-Huffman block made for runs of zeros: a 258-byte copy of the
// previous byte costs 2 bits, where the fixed codes spend 13. The code is
// complete, as strict decoders demand: 285 (length 258) 1 bit, literal 0
// 2 bits, end of block and lengths 3 and 4 6 bits, the other lengths 7 bits;
// distance codes 0 and 1 1 bit each.
class ZeroRunBlock {
public:
    ZeroRunBlock() {
        std::uint8_t lengths[288] = {};
        lengths[0] = 2;
        lengths[256] = 6;
        lengths[257] = 6;
        lengths[258] = 6;
        for (int s = 259; s <= 284; ++s) lengths[s] = 7;
        lengths[285] = 1;
        canonical(lengths, 286, literal_.data());
        // Header: HLIT 29 (286 codes), HDIST 1 (2 codes), HCLEN 15 (19
        // code-length codes), then the code-length code: eight symbols of
        // 3 bits each (0, 1, 2, 6, 7, 16, 17, 18), a complete code.
        std::uint8_t clLengths[19] = {};
        for (int sym : {0, 1, 2, 6, 7, 16, 17, 18}) clLengths[sym] = 3;
        Code cl[19];
        canonical(clLengths, 19, cl);
        static const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        header(29, 5);
        header(1, 5);
        header(15, 4);
        for (int i = 0; i < 19; ++i) header(clLengths[order[i]], 3);
        std::uint8_t all[288] = {};
        std::memcpy(all, lengths, 286);
        all[286] = 1;  // distance code 0
        all[287] = 1;  // distance code 1
        for (int i = 0; i < 288;) {
            if (all[i] == 0) {
                int run = 1;
                while (i + run < 288 && all[i + run] == 0 && run < 138) ++run;
                if (run >= 11) {
                    header(cl[18].bits, cl[18].length);
                    header(static_cast<std::uint32_t>(run - 11), 7);
                    i += run;
                    continue;
                }
                if (run >= 3) {
                    header(cl[17].bits, cl[17].length);
                    header(static_cast<std::uint32_t>(run - 3), 3);
                    i += run;
                    continue;
                }
            }
            header(cl[all[i]].bits, cl[all[i]].length);
            ++i;
        }
    }

    // Writes one non-final block holding n zero bytes; `previousIsZero`
    // says whether the byte before them is zero.
    void write(BitWriter& bits, std::size_t n, bool previousIsZero) const {
        bits.put(0, 1);  // not final
        bits.put(2, 2);  // dynamic codes
        for (const Code& c : header_) bits.put(c.bits, c.length);
        if (n > 0 && !previousIsZero) {
            bits.put(literal_[0].bits, literal_[0].length);
            --n;
        }
        const Code& longest = literal_[285];
        const std::uint32_t matchBits = longest.bits | (0u << longest.length);  // then distance code 0
        while (n >= 258) {
            bits.put(matchBits, longest.length + 1);
            n -= 258;
        }
        if (n >= 3) {
            int s = 28;
            while (kLengthBase[s] > n) --s;
            const Code& c = literal_[257 + s];
            bits.put(c.bits | (static_cast<std::uint32_t>(n - kLengthBase[s]) << c.length), c.length + kLengthExtra[s]);
            bits.put(0, 1);  // distance code 0: one byte back
        } else {
            while (n-- > 0) bits.put(literal_[0].bits, literal_[0].length);
        }
        bits.put(literal_[256].bits, literal_[256].length);
    }

private:
    static void canonical(const std::uint8_t* lengths, int count, Code* codes) {
        int perLength[16] = {};
        for (int i = 0; i < count; ++i) ++perLength[lengths[i]];
        perLength[0] = 0;
        int next[16] = {};
        int code = 0;
        for (int len = 1; len < 16; ++len) {
            code = (code + perLength[len - 1]) << 1;
            next[len] = code;
        }
        for (int i = 0; i < count; ++i) {
            codes[i] = {0, lengths[i]};
            if (lengths[i]) codes[i].bits = reverseBits(static_cast<std::uint32_t>(next[lengths[i]]++), lengths[i]);
        }
    }
    void header(std::uint32_t bits, int length) { header_.push_back({bits, static_cast<std::uint8_t>(length)}); }

    std::array<Code, 288> literal_{};
    std::vector<Code> header_;
};

const ZeroRunBlock& zeroRunBlock() {
    static const ZeroRunBlock block;
    return block;
}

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


// Level 3 writes files about 1.5 % larger than level 6 in roughly two
// thirds of the time: the caption's rows are mostly long zero runs, where the
// deeper match search of the higher levels finds little more.
constexpr int kDeflateLevel = 3;

// Only ever grows: resizing down and back up would value-initialise the
// regrown part on every band, and those bytes are always overwritten.
void growTo(std::vector<unsigned char>& v, std::size_t n) {
    if (v.size() < n) v.resize(n);
}

// Per-thread buffers and compressor, kept from frame to frame. Their sizes
// are capacities; `filteredSize` is the current band's length.
struct Scratch {
    std::vector<unsigned char> filtered, paeth, compressed, zeroRow;
    std::size_t filteredSize = 0;
    std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> compressor{
        libdeflate_alloc_compressor(kDeflateLevel), libdeflate_free_compressor};
    DeflateWalker walker;
};

Scratch& scratchForThisThread() {
    thread_local Scratch scratch;
    return scratch;
}

// Compresses the filtered band with libdeflate and appends its blocks to the
// stream as non-final ones; false when that could not be done.
bool compressInto(Scratch& s, BitWriter& bits) {
    if (!s.compressor) return false;
    const std::size_t bound = libdeflate_deflate_compress_bound(s.compressor.get(), s.filteredSize);
    growTo(s.compressed, bound);
    const std::size_t size = libdeflate_deflate_compress(s.compressor.get(), s.filtered.data(), s.filteredSize,
                                                         s.compressed.data(), bound);
    if (size == 0) return false;
    const unsigned char* data = s.compressed.data();
    const DeflateWalker::Result r = s.walker.walk(data, size);
    if (!r.ok) return false;
    std::size_t at = 0;
    for (const DeflateWalker::Stored& b : s.walker.storedBlocks()) {
        bits.copyBits(data, size, at, b.headerBit + 3, r.finalBlockBit);
        bits.alignToByte();
        bits.putBytes(data + b.lengthByte, 4 + b.size);  // LEN, NLEN, the bytes
        at = (b.lengthByte + 4 + b.size) * 8;
    }
    bits.copyBits(data, size, at, r.endBit, r.finalBlockBit);
    return true;
}
}  // namespace

bool ofEncodePng(const unsigned char* pixels, std::size_t width, std::size_t height, std::size_t channels,
                 std::vector<unsigned char>& out, const unsigned char* emptyRows) {
    if (!pixels || width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu) return false;
    unsigned char colourType;
    switch (channels) {
        case 1: colourType = 0; break;
        case 3: colourType = 2; break;
        case 4: colourType = 6; break;
        default: return false;
    }
    const std::size_t rowBytes = width * channels;
    const auto empty = [&](std::size_t row) {
        return emptyRows ? emptyRows[row] != 0 : rowIsZero(pixels + row * rowBytes, rowBytes);
    };
    Scratch& scratch = scratchForThisThread();

    std::vector<unsigned char> idat;
    idat.reserve(64 * 1024);
    idat.push_back(0x78);  // zlib: deflate, 32 KiB window
    idat.push_back(0x01);  // no dictionary, check bits
    std::uint32_t adler = 1;
    {
        BitWriter bits(idat);
        FixedDeflater fixed(bits);
        bool previousZero = false;
        bool started = false;
        std::size_t y = 0;
        while (y < height) {
            const bool zero = empty(y);
            std::size_t end = y + 1;
            if (zero) {
                while (end < height && empty(end)) ++end;
                const std::size_t n = (end - y) * (rowBytes + 1);  // filter byte 0 + zero pixels
                zeroRunBlock().write(bits, n, started && previousZero);
                adler = adlerOfZeros(adler, n);
                previousZero = true;
            } else {
                while (end < height && !empty(end)) ++end;
                const std::size_t bandBytes = (end - y) * (rowBytes + 1);
                growTo(scratch.filtered, bandBytes);
                scratch.filteredSize = bandBytes;
                growTo(scratch.paeth, rowBytes);
                growTo(scratch.zeroRow, rowBytes);  // never written: stays zero
                // The row above a band is transparent (or there is none).
                const unsigned char* above = scratch.zeroRow.data();
                std::pair<std::size_t, std::size_t> aboveSpan{0, 0};
                for (std::size_t r = y; r < end; ++r) {
                    aboveSpan = filterRow(pixels + r * rowBytes, above, aboveSpan, rowBytes, channels,
                                          scratch.filtered.data() + (r - y) * (rowBytes + 1), scratch.paeth.data());
                    above = pixels + r * rowBytes;
                }
                adler = static_cast<std::uint32_t>(libdeflate_adler32(adler, scratch.filtered.data(), bandBytes));
                if (!compressInto(scratch, bits)) {
                    fixed.beginBlock(false);
                    fixed.segment(scratch.filtered.data(), bandBytes);
                    fixed.endBlock();
                }
                previousZero = scratch.filtered[bandBytes - 1] == 0;
            }
            started = true;
            y = end;
        }
        fixed.beginBlock(true);
        fixed.endBlock();
        bits.flush();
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
