/*
 * Takes a PNG byte buffer apart chunk by chunk: it checks each chunk's CRC, reads the size and
 * channel count from IHDR, joins the IDAT payloads, and inflates them as one raw deflate stream
 * after checking the zlib header by hand. Only the final step sets ok. Each early failure returns
 * a fresh InflatedPng that carries only the problem text, so its width, height and channels stay
 * zero.
 */
#include "InflatePng.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>

namespace {

// Lengths, CRCs, IHDR fields and the Adler-32 trailer are all stored most significant byte first.
std::uint32_t bigEndian(const unsigned char* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

InflatedPng failed(const std::string& problem) {
    InflatedPng out;
    out.problem = problem;
    return out;
}

}  // namespace

InflatedPng inflatePng(const unsigned char* file, std::size_t size) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size < 8 || std::memcmp(file, signature, 8) != 0) return failed("no PNG signature");
    InflatedPng out;
    std::vector<unsigned char> idat;
    bool ended = false;
    // A chunk is 4 length bytes, 4 type bytes, the data and a 4-byte CRC, hence the 12. The loop
    // stops at IEND, so bytes after it are never looked at.
    for (std::size_t at = 8; !ended;) {
        if (at + 12 > size) return failed("chunk past the end of the file");
        const std::uint32_t length = bigEndian(file + at);
        // Written as size - at - 12, which the check above keeps from wrapping, so a huge length
        // cannot overflow the sum at + 12 + length.
        if (length > size - at - 12) return failed("chunk past the end of the file");
        const unsigned char* type = file + at + 4;
        const unsigned char* data = type + 4;
        // The CRC covers the type and data bytes but not the length.
        const uLong crc = crc32(0, type, 4 + length);
        if (crc != bigEndian(data + length)) return failed("bad CRC in " + std::string(type, type + 4));
        if (std::memcmp(type, "IHDR", 4) == 0 && length == 13) {
            out.width = bigEndian(data);
            out.height = bigEndian(data + 4);
            // Colour types 0, 2, 6 and 4 map to 1, 3, 4 and 2 channels; any other type gives 0 and
            // fails below. An IHDR whose length is not 13 is skipped and ends as "no IHDR".
            out.channels = data[9] == 0 ? 1 : data[9] == 2 ? 3 : data[9] == 6 ? 4 : data[9] == 4 ? 2 : 0;
            if (data[8] != 8 || out.channels == 0) return failed("not 8-bit grey, RGB or RGBA");
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            idat.insert(idat.end(), data, data + length);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            ended = true;
        }
        at += 12 + length;
    }
    if (out.width == 0 || out.height == 0) return failed("no IHDR");
    // Six bytes is the least that can hold the 2 header bytes and the 4 Adler-32 bytes.
    if (idat.size() < 6) return failed("no image data");

    const std::size_t rowBytes = std::size_t(out.width) * std::size_t(out.channels);
    // Each row is one filter byte plus its samples: a 4x2 RGBA image has rowBytes 16 and needs 2 *
    // 17 = 34 bytes.
    out.filtered.resize(std::size_t(out.height) * (rowBytes + 1));
    // One byte of room past the image: a stream holding more must fail.
    std::vector<unsigned char> room(out.filtered.size() + 1);
    z_stream z{};
    // Raw deflate: the zlib header and the Adler-32 are checked here, by
    // hand, so a wrong checksum is told apart from a broken stream.
    if (inflateInit2(&z, -15) != Z_OK) return failed("zlib would not start");
    const unsigned header = unsigned(idat[0]) << 8 | idat[1];
    // The low nibble must be 8 (deflate), the two bytes read as one number must divide by 31, and
    // the preset-dictionary bit 0x20 must be clear.
    if ((idat[0] & 15) != 8 || header % 31 != 0 || (idat[1] & 0x20)) {
        inflateEnd(&z);
        return failed("bad zlib header");
    }
    z.next_in = idat.data() + 2;
    z.avail_in = static_cast<uInt>(idat.size() - 2);
    z.next_out = room.data();
    z.avail_out = static_cast<uInt>(room.size());
    const int result = inflate(&z, Z_FINISH);
    const std::size_t produced = z.total_out;
    // After the stream ends, what is left unread should be exactly the 4 Adler-32 bytes.
    const std::size_t rest = z.avail_in;
    const std::string message = z.msg ? z.msg : "";
    inflateEnd(&z);
    if (result != Z_STREAM_END) return failed("inflate: " + (message.empty() ? std::to_string(result) : message));
    if (produced != out.filtered.size()) return failed("inflated " + std::to_string(produced) + " bytes, not " +
                                                       std::to_string(out.filtered.size()));
    if (rest != 4) return failed(std::to_string(rest) + " bytes after the deflate stream, not the 4 of Adler-32");
    const unsigned char* trailer = idat.data() + idat.size() - 4;
    const uLong adler = adler32(adler32(0, nullptr, 0), room.data(), static_cast<uInt>(produced));
    if (adler != bigEndian(trailer)) return failed("Adler-32 does not match");
    // The data reaches filtered only after the length, trailer and checksum have all been checked.
    std::memcpy(out.filtered.data(), room.data(), produced);
    for (std::size_t y = 0; y < out.height; ++y) {
        // The first byte of each row is its filter type, and only 0 to 4 are defined.
        if (out.filtered[y * (rowBytes + 1)] > 4) return failed("row " + std::to_string(y) + " has filter type > 4");
    }
    out.ok = true;
    return out;
}
