// The layout of a device-independent bitmap as its header describes it: what the checks of bitmap
// files, bitmap resources, icon images and metafile records share.
#pragma once
#include <cstdint>

#include "byte_reader.h"

namespace kestrun::images {

// Largest width or height accepted: the platform's loaders refuse larger bitmaps anyway, and a
// bound keeps every size computed from a header far below overflow.
constexpr std::int64_t kMaxBitmapSide = 0x8000;

struct DibLayout {
    std::uint32_t headerSize = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;        // rows (positive, whichever way they run)
    std::uint32_t bitCount = 0;
    std::uint32_t compression = 0;  // 0 plain rows, 1 and 2 run-length (8 and 4 bits), 3 bit fields
    std::uint64_t headerAndTable = 0;  // header, colour masks and colour table
    std::uint64_t rowBytes = 0;        // one row of plain pixels, padded to 4 bytes
    std::uint32_t imageSize = 0;       // as the header gives it (the run-length stream's length)
    bool runLength() const { return compression == 1 || compression == 2; }
};

// Reads the bitmap header at the start of range. True when it is a header the platform knows
// with values it allows, and the header with its masks and colour table lies inside range.
bool readDibLayout(const ByteRange& range, DibLayout& layout);

// True when the pixels of layout are whole in bits: the plain rows, or a run-length stream of
// layout.imageSize bytes that ends with its end-of-bitmap code.
bool dibPixelsInside(const DibLayout& layout, const ByteRange& bits);

}  // namespace kestrun::images
