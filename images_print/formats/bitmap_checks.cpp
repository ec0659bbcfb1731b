// Bitmap files and packed bitmaps, icon and cursor images, files and group resources.
#include <algorithm>

#include "dib_layout.h"
#include "image_format_checks.h"

namespace kestrun::images {
namespace {

// The header sizes are fixed by the format: a 12-byte header is read as the core layout, and the
// other accepted sizes are read as the info layout.
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kPlainRows = 0, kRunLength8 = 1, kRunLength4 = 2, kBitFields = 3;
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kIconDirectorySize = 6;
constexpr std::size_t kIconFileEntrySize = 16;
constexpr std::size_t kIconGroupEntrySize = 14;

// Besides 40, these are the only info-header sizes accepted. readDibLayout sends any other size
// (not 12) to refusal.
bool knownInfoHeaderSize(std::uint32_t size) {
    return size == kInfoHeaderSize || size == 52 || size == 56 || size == 108 || size == 124;
}

// The core header stores width and height as unsigned 16-bit values, so it can only describe
// bottom-up rows. Its colour table holds 3 bytes per entry, with none above 8 bits: for 8 bits
// that is 12 + 256 * 3 = 780 bytes.
bool readCoreHeader(const ByteRange& range, DibLayout& layout) {
    std::uint32_t width, height, planes, bits;
    if (!range.u16(4, width) || !range.u16(6, height) || !range.u16(8, planes) || !range.u16(10, bits)) return false;
    if (width == 0 || height == 0 || width > kMaxBitmapSide || height > kMaxBitmapSide || planes != 1) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return false;
    layout.width = width;
    layout.height = height;
    layout.bitCount = bits;
    layout.compression = kPlainRows;
    layout.headerAndTable = kCoreHeaderSize + (bits <= 8 ? (1u << bits) * 3u : 0u);
    return true;
}

// The caller must already have set layout.headerSize and checked that the whole header lies inside
// range. Mask placement and the table offset depend on it.
bool readInfoHeader(const ByteRange& range, DibLayout& layout) {
    std::int32_t width, height;
    std::uint32_t planes, bits, compression, imageSize, coloursUsed;
    if (!range.i32(4, width) || !range.i32(8, height) || !range.u16(12, planes) || !range.u16(14, bits) ||
        !range.u32(16, compression) || !range.u32(20, imageSize) || !range.u32(32, coloursUsed))
        return false;
    // Negating in 64 bits keeps a height of INT32_MIN from overflowing. A negative height only
    // flags top-down rows.
    const std::int64_t rows = height < 0 ? -static_cast<std::int64_t>(height) : height;
    if (width <= 0 || width > kMaxBitmapSide || rows == 0 || rows > kMaxBitmapSide || planes != 1) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    switch (compression) {
        case kPlainRows: break;
        // Run-length streams are accepted only for bottom-up bitmaps.
        case kRunLength8: if (bits != 8 || height < 0) return false; break;
        case kRunLength4: if (bits != 4 || height < 0) return false; break;
        case kBitFields: if (bits != 16 && bits != 32) return false; break;
        default: return false;  // embedded JPEG or PNG, or kinds the platform does not read
    }
    // A zero count means a full table for 8 bits and below (256 entries for 8 bits). Above 8 bits
    // the table is optional and capped at 256 entries.
    std::uint64_t entries = coloursUsed;
    if (bits <= 8) {
        if (entries == 0) entries = 1u << bits;
        if (entries > (1u << bits)) return false;
    } else if (entries > 256) {
        return false;
    }
    // The three 4-byte masks follow the header only for the 40-byte header with bit fields. Larger
    // headers hold the masks inside themselves. For example, 16 bits with no colours gives 40 + 12
    // + 0 = 52.
    const std::uint64_t masks = layout.headerSize == kInfoHeaderSize && compression == kBitFields ? 12 : 0;
    layout.width = width;
    layout.height = rows;
    layout.bitCount = bits;
    layout.compression = compression;
    layout.imageSize = imageSize;
    layout.headerAndTable = layout.headerSize + masks + entries * 4;
    return true;
}

// A run-length stream: codes inside bits up to the end-of-bitmap code.
bool runLengthStreamEnds(const ByteRange& bits, bool fourBit) {
    // Each step reads a count byte and a code byte. A zero count opens an escape whose meaning
    // depends on the code.
    std::size_t pos = 0;
    while (bits.holds(pos, 2)) {
        const std::uint8_t count = *bits.at(pos), code = *bits.at(pos + 1);
        pos += 2;
        if (count != 0 || code == 0) continue;  // an encoded run, or the end of a line
        if (code == 1) return true;            // end of bitmap
        if (code == 2) {                       // a move: two more bytes
            if (!bits.holds(pos, 2)) return false;
            pos += 2;
            continue;
        }
        // For a 4-bit literal of 5 pixels, (5 + 1) / 2 = 3 bytes are used, padded to 4. For an
        // 8-bit literal of 3 pixels, 3 bytes are padded to 4.
        std::size_t literal = fourBit ? (code + 1u) / 2u : code;  // a run of pixels as they are
        literal += literal & 1u;                                  // padded to a word
        if (!bits.holds(pos, literal)) return false;
        pos += literal;
    }
    // Running out of bytes before the end-of-bitmap code refuses the stream.
    return false;
}

// One image of an icon group or file, at most size bytes: PNG, or a bitmap header of doubled
// height followed by the colour rows and the mask rows.
bool iconImageInside(const ByteRange& image) {
    static const std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // A PNG image is judged by the PNG check alone; its bitmap-style fields are not read.
    if (image.holds(0, sizeof kPngSignature) && std::equal(kPngSignature, kPngSignature + 8, image.at(0)))
        return validPng(image.at(0), image.size());
    DibLayout layout;
    if (!readDibLayout(image, layout) || layout.compression != kPlainRows) return false;
    // The header height counts the colour rows and the mask rows together, so half of it is each.
    // An odd height drops the extra row.
    const std::uint64_t rows = static_cast<std::uint64_t>(layout.height) / 2;
    if (rows == 0) return false;
    // Mask rows are 1 bit per pixel padded to 4 bytes: a width of 32 gives (32 + 31) / 32 * 4 = 4
    // bytes.
    const std::uint64_t maskRowBytes = (static_cast<std::uint64_t>(layout.width) + 31) / 32 * 4;
    return image.holds(layout.headerAndTable, layout.rowBytes * rows + maskRowBytes * rows);
}

}  // namespace

bool readDibLayout(const ByteRange& range, DibLayout& layout) {
    // Resetting first means a refused header leaves no stale fields from an earlier call.
    layout = DibLayout{};
    if (!range.u32(0, layout.headerSize)) return false;
    bool known = false;
    // An info header is read only once all of its bytes are known to be present, because
    // readInfoHeader reads fields up to offset 36.
    if (layout.headerSize == kCoreHeaderSize)
        known = readCoreHeader(range, layout);
    else if (knownInfoHeaderSize(layout.headerSize) && range.holds(0, layout.headerSize))
        known = readInfoHeader(range, layout);
    if (!known) return false;
    // For example, width 10 at 24 bits gives (240 + 31) / 32 * 4 = 32 bytes per row. With both
    // sides capped at kMaxBitmapSide, this and rowBytes * height stay far from overflow.
    layout.rowBytes = (static_cast<std::uint64_t>(layout.width) * layout.bitCount + 31) / 32 * 4;
    return range.holds(0, layout.headerAndTable);
}

bool dibPixelsInside(const DibLayout& layout, const ByteRange& bits) {
    if (!layout.runLength()) return bits.holds(0, layout.rowBytes * static_cast<std::uint64_t>(layout.height));
    // The stream is confined to its stated length, so a missing end code is not searched for in
    // bytes beyond it.
    if (layout.imageSize == 0 || !bits.holds(0, layout.imageSize)) return false;
    return runLengthStreamEnds(bits.first(layout.imageSize), layout.compression == kRunLength4);
}

bool validPackedBitmap(const std::uint8_t* bytes, std::size_t size) {
    const ByteRange range(bytes, size);
    DibLayout layout;
    return readDibLayout(range, layout) && dibPixelsInside(layout, range.from(layout.headerAndTable));
}

bool validBitmapFile(const std::uint8_t* bytes, std::size_t size) {
    const ByteRange file(bytes, size);
    std::uint32_t b, m, pixelsAt;
    // The offset of the pixels is read from the file header before the bitmap header is checked.
    if (!file.u8(0, b) || !file.u8(1, m) || b != 'B' || m != 'M' || !file.u32(10, pixelsAt)) return false;
    DibLayout layout;
    if (!readDibLayout(file.from(kFileHeaderSize), layout)) return false;
    // The pixels may not start inside the file header, bitmap header or colour table, nor past the
    // end of the file.
    if (pixelsAt < kFileHeaderSize + layout.headerAndTable || pixelsAt > size) return false;
    return dibPixelsInside(layout, file.from(pixelsAt));
}

bool validIconImage(const std::uint8_t* bytes, std::size_t size) { return iconImageInside(ByteRange(bytes, size)); }

bool readIconFile(const std::uint8_t* bytes, std::size_t size, bool cursor, std::vector<IconFileEntry>& entries) {
    entries.clear();
    const ByteRange file(bytes, size);
    std::uint32_t reserved, type, count;
    if (!file.u16(0, reserved) || !file.u16(2, type) || !file.u16(4, count)) return false;
    // The code takes type 1 as an icon and type 2 as a cursor.
    if (reserved != 0 || type != (cursor ? 2u : 1u) || count == 0) return false;
    const std::uint64_t directoryEnd = kIconDirectorySize + static_cast<std::uint64_t>(count) * kIconFileEntrySize;
    // Once the whole directory is known to be present, the unchecked field reads below cannot
    // fail.
    if (!file.holds(0, directoryEnd)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t at = kIconDirectorySize + i * kIconFileEntrySize;
        IconFileEntry entry{};
        std::uint32_t width, height, colours, first, second;
        file.u8(at, width);
        file.u8(at + 1, height);
        file.u8(at + 2, colours);
        file.u16(at + 4, first);
        file.u16(at + 6, second);
        file.u32(at + 8, entry.size);
        file.u32(at + 12, entry.offset);
        entry.width = static_cast<std::uint8_t>(width);
        entry.height = static_cast<std::uint8_t>(height);
        entry.colourCount = static_cast<std::uint8_t>(colours);
        entry.planesOrHotspotX = static_cast<std::uint16_t>(first);
        entry.bitCountOrHotspotY = static_cast<std::uint16_t>(second);
        // An image may not overlap the directory. If any entry is refused, entries keeps the ones
        // read before it.
        if (entry.size == 0 || entry.offset < directoryEnd || !file.holds(entry.offset, entry.size)) return false;
        if (!validIconImage(file.at(entry.offset), entry.size)) return false;
        entries.push_back(entry);
    }
    return true;
}

bool validIconFile(const std::uint8_t* bytes, std::size_t size, bool cursor) {
    std::vector<IconFileEntry> entries;
    return readIconFile(bytes, size, cursor, entries);
}

bool readIconGroup(const std::uint8_t* bytes, std::size_t size, bool cursor, std::vector<IconGroupEntry>& entries) {
    entries.clear();
    const ByteRange group(bytes, size);
    std::uint32_t reserved, type, count;
    if (!group.u16(0, reserved) || !group.u16(2, type) || !group.u16(4, count)) return false;
    if (reserved != 0 || type != (cursor ? 2u : 1u) || count == 0) return false;
    // Only the entries are bounded here; the images they name by id are not looked at. The
    // unchecked reads below stay inside this checked range.
    if (!group.holds(kIconDirectorySize, static_cast<std::uint64_t>(count) * kIconGroupEntrySize)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t at = kIconDirectorySize + i * kIconGroupEntrySize;
        std::uint32_t bytesInImage, id;
        group.u32(at + 8, bytesInImage);
        group.u16(at + 12, id);
        entries.push_back({static_cast<std::uint16_t>(id), bytesInImage});
    }
    return true;
}

}  // namespace kestrun::images
