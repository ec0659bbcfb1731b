/*
 * Builds a PNG file by hand: encodePng puts a filter byte before each row, wraps the rows in a
 * zlib stream of stored (uncompressed) deflate blocks, and frames the header, that stream and the
 * end marker as chunks. Each chunk ends with crc32 over its type and data, and the zlib stream
 * ends with adler32 of the raw rows.
 */
#include "png_writer.h"

#include <array>

namespace uihelper {

namespace {

// The largest payload of one stored deflate block.
constexpr size_t kMaxStoredBlock = 65535;

const std::array<std::uint32_t, 256>& crcTable() {
    // The table is filled once, on first use; later calls share it.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

void putBigEndian32(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v >> 24);
    out += static_cast<char>(v >> 16);
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v);
}

// Length, type, data, and the CRC of type and data.
void putChunk(std::string& out, const char type[4], std::string_view data) {
    putBigEndian32(out, static_cast<std::uint32_t>(data.size()));
    const std::string typeAndData = std::string(type, 4) + std::string(data);
    out += typeAndData;
    putBigEndian32(out, crc32(typeAndData));
}

// A zlib stream (no compression) holding `raw`: header, stored blocks, Adler-32 of `raw`.
std::string zlibStored(std::string_view raw) {
    std::string out;
    out += static_cast<char>(0x78);  // deflate, 32 KB window
    out += static_cast<char>(0x01);  // no preset dictionary; (0x78 << 8 | 0x01) % 31 == 0
    size_t pos = 0;
    do {
        // Blocks take at most 65535 bytes: 70000 raw bytes become blocks of 65535 and 4465, only
        // the second marked final. The do loop still writes one empty final block when `raw` is
        // empty.
        const size_t len = raw.size() - pos < kMaxStoredBlock ? raw.size() - pos : kMaxStoredBlock;
        const bool last = pos + len == raw.size();
        out += static_cast<char>(last ? 1 : 0);  // BFINAL, BTYPE 00 (stored)
        // LEN then its one's complement NLEN, each two bytes with the low byte first.
        out += static_cast<char>(len & 0xFF);
        out += static_cast<char>(len >> 8);
        out += static_cast<char>(~len & 0xFF);
        out += static_cast<char>((~len >> 8) & 0xFF);
        out.append(raw.data() + pos, len);
        pos += len;
    } while (pos < raw.size());
    putBigEndian32(out, adler32(raw));
    return out;
}

}  // namespace

std::uint32_t crc32(std::string_view bytes, std::uint32_t crc) {
    const auto& table = crcTable();
    // Inverting on entry and exit lets a caller continue a CRC by passing the previous result back
    // as `crc`.
    crc = ~crc;
    for (char ch : bytes) crc = table[(crc ^ static_cast<std::uint8_t>(ch)) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

std::uint32_t adler32(std::string_view bytes, std::uint32_t adler) {
    constexpr std::uint32_t kMod = 65521;
    // Both sums are reduced modulo 65521 after every byte, so they never overflow 32 bits.
    std::uint32_t a = adler & 0xFFFF;
    std::uint32_t b = adler >> 16;
    for (char ch : bytes) {
        a = (a + static_cast<std::uint8_t>(ch)) % kMod;
        b = (b + a) % kMod;
    }
    return (b << 16) | a;
}

std::string encodePng(const RgbImage& image) {
    const size_t rowBytes = static_cast<size_t>(image.width) * 3;
    std::string raw;
    raw.reserve((rowBytes + 1) * static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        // Each row grows by one byte, so a 2x1 image gives 7 raw bytes.
        raw += '\0';  // filter type: none
        raw.append(reinterpret_cast<const char*>(image.pixels.data()) + rowBytes * static_cast<size_t>(y),
                   rowBytes);
    }

    std::string header;
    putBigEndian32(header, static_cast<std::uint32_t>(image.width));
    putBigEndian32(header, static_cast<std::uint32_t>(image.height));
    header += static_cast<char>(8);  // bits per sample
    header += static_cast<char>(2);  // colour type: truecolour
    header += std::string(3, '\0');  // deflate, adaptive filtering, no interlace

    std::string png("\x89PNG\r\n\x1A\n", 8);
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", zlibStored(raw));
    putChunk(png, "IEND", {});
    return png;
}

}  // namespace uihelper
