// Writing RGB images as PNG files: uncompressed (stored) deflate blocks, no library needed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace uihelper {

// Rows top to bottom, each pixel three bytes: red, green, blue.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 3 bytes
};

// CRC-32 as PNG chunks use it (polynomial 0xEDB88320, initial and final inversion).
std::uint32_t crc32(std::string_view bytes, std::uint32_t crc = 0);

// Adler-32 as the zlib stream inside a PNG uses it.
std::uint32_t adler32(std::string_view bytes, std::uint32_t adler = 1);

// The complete PNG file for the image (8-bit truecolour, no interlace, filter 0 on every row).
// The image must have at least one pixel and pixels.size() == width * height * 3.
std::string encodePng(const RgbImage& image);

}  // namespace uihelper
