/*
 * Checks a RIFF/WAVE image by walking its chunk headers. Sums use 64-bit values, so sizes read
 * from the bytes cannot wrap past the real length.
 */
#include "wave_image.h"

#include <cstring>

namespace kestrun {

namespace {
constexpr std::size_t kChunkHeader = 8;

std::uint32_t readU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
}  // namespace

std::size_t waveImageLength(const std::uint8_t* bytes, std::size_t size) {
    if (!bytes || size < kChunkHeader + 4) return 0;
    if (std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) return 0;
    const std::uint64_t riffSize = readU32(bytes + 4);
    // riffSize counts the four-byte "WAVE" tag, so anything below 4 cannot hold it; a size
    // reaching past the given bytes is refused.
    if (riffSize < 4 || kChunkHeader + riffSize > size) return 0;
    const std::uint64_t end = kChunkHeader + riffSize;
    std::uint64_t at = kChunkHeader + 4;
    while (at < end) {
        if (at + kChunkHeader > end) return 0;
        const std::uint64_t dataEnd = at + kChunkHeader + readU32(bytes + at + 4);
        if (dataEnd > end) return 0;
        // A chunk at 12 with size 5 ends at 25; that is odd, so the next header is read at 26.
        at = dataEnd + (dataEnd & 1);
    }
    return static_cast<std::size_t>(end);
}

}  // namespace kestrun
