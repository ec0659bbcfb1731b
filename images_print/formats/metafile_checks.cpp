// Enhanced metafiles and Windows metafiles.
#include <algorithm>

#include "dib_layout.h"
#include "image_format_checks.h"

namespace kestrun::images {
namespace {

constexpr std::uint32_t kEmfSignature = 0x464D4520u;  // " EMF"
constexpr std::uint32_t kEmfHeaderMinimum = 88;
constexpr std::uint32_t kEmfHeaderRecord = 1;
constexpr std::uint32_t kEmfEndRecord = 14;
constexpr std::uint32_t kStockObjectBit = 0x80000000u;

// The smallest size of the records whose fields the player reads at fixed places (the record
// header of 8 bytes included). Records not listed are checked by their own rule or only framed.
struct MinimumSize {
    std::uint16_t type, size;
};
constexpr MinimumSize kMinimumSizes[] = {
    {9, 16},  {10, 16}, {11, 16}, {12, 16}, {13, 16}, {14, 20}, {15, 20}, {16, 12}, {17, 12}, {18, 12},
    {19, 12}, {20, 12}, {21, 12}, {22, 12}, {23, 32}, {24, 12}, {25, 12}, {26, 16}, {27, 16}, {29, 24},
    {30, 24}, {31, 24}, {32, 24}, {34, 12}, {35, 32}, {36, 36}, {37, 12}, {38, 28}, {39, 24}, {40, 12},
    {41, 28}, {42, 24}, {43, 24}, {44, 32}, {45, 40}, {46, 40}, {47, 40}, {48, 12}, {49, 16}, {50, 20},
    {51, 16}, {53, 24}, {54, 16}, {55, 40}, {57, 12}, {58, 12}, {62, 24}, {63, 24}, {64, 24}, {67, 12},
    {70, 12}, {71, 32}, {72, 40}, {73, 28}, {74, 28}, {75, 16}, {76, 100}, {77, 108}, {78, 128}, {79, 140},
    {80, 76}, {81, 80}, {82, 104}, {83, 76}, {84, 76}, {93, 32}, {94, 32}, {95, 52}, {96, 40}, {97, 40},
    {98, 12}, {99, 340}, {100, 12}, {101, 12}, {114, 108}, {115, 12}, {116, 108}, {120, 608},
};

std::uint32_t minimumSizeOf(std::uint32_t type) {
    for (const MinimumSize& entry : kMinimumSizes)
        if (entry.type == type) return entry.size;
    return 8;
}

// An (offset, length) pair of a record that points at bytes inside it.
bool partInside(const ByteRange& record, std::uint32_t offset, std::uint32_t length) {
    return length == 0 || (offset >= 8 && record.holds(offset, length));
}

// A bitmap a record carries: header and colour table in (headerAt, headerSize), pixels in
// (bitsAt, bitsSize). Records without a bitmap give 0 sizes.
bool recordBitmapInside(const ByteRange& record, std::size_t fieldsAt) {
    std::uint32_t headerAt, headerSize, bitsAt, bitsSize;
    record.u32(fieldsAt, headerAt);
    record.u32(fieldsAt + 4, headerSize);
    record.u32(fieldsAt + 8, bitsAt);
    record.u32(fieldsAt + 12, bitsSize);
    if (headerSize == 0) return true;
    if (!partInside(record, headerAt, headerSize) || !partInside(record, bitsAt, bitsSize)) return false;
    DibLayout layout;
    const ByteRange header(record.at(headerAt), headerSize);
    return readDibLayout(header, layout) && dibPixelsInside(layout, ByteRange(record.at(bitsAt), bitsSize));
}

// A point array of count entries of pointSize bytes from offset, inside the record.
bool pointsInside(const ByteRange& record, std::size_t offset, std::uint64_t count, std::uint64_t pointSize) {
    return record.holds(offset, count * pointSize);
}

// Poly-polygons: the polygon counts (each polygon's point count) and then the points; the counts
// add up to the point total.
bool polyPolygonInside(const ByteRange& record, std::uint64_t pointSize) {
    std::uint32_t polygons, points;
    if (!record.u32(24, polygons) || !record.u32(28, points)) return false;
    if (!pointsInside(record, 32, polygons, 4)) return false;
    std::uint64_t total = 0;
    for (std::uint32_t i = 0; i < polygons; ++i) {
        std::uint32_t n;
        record.u32(32 + static_cast<std::size_t>(i) * 4, n);
        total += n;
    }
    return total == points && pointsInside(record, 32 + static_cast<std::size_t>(polygons) * 4, points, pointSize);
}

// One text of a text record, its fields at textAt: its characters and its spacing array inside
// the record.
bool recordTextInside(const ByteRange& record, std::size_t textAt, bool wide) {
    std::uint32_t characters, stringAt, options, spacingAt;
    if (!record.u32(textAt + 8, characters) || !record.u32(textAt + 12, stringAt) || !record.u32(textAt + 16, options) ||
        !record.u32(textAt + 36, spacingAt))
        return false;
    if (characters == 0) return true;
    if (stringAt < 8 || !record.holds(stringAt, static_cast<std::uint64_t>(characters) * (wide ? 2 : 1))) return false;
    const std::uint64_t spacing = static_cast<std::uint64_t>(characters) * ((options & 0x2000) ? 8 : 4);
    return spacingAt == 0 || (spacingAt >= 8 && record.holds(spacingAt, spacing));
}

// The index at offset of a record that names a made object: inside the header's handle table.
bool objectIndexInsideAt(const ByteRange& record, std::size_t offset, std::uint32_t handles) {
    std::uint32_t index;
    return record.u32(offset, index) && index >= 1 && index < handles;
}

// The bitmap of a set-bits-to-device record: its pixels hold only the scan lines the record
// names, so only those are needed.
bool scanLinesInside(const ByteRange& record) {
    std::uint32_t headerAt, headerSize, bitsAt, bitsSize, scans;
    record.u32(48, headerAt);
    record.u32(52, headerSize);
    record.u32(56, bitsAt);
    record.u32(60, bitsSize);
    record.u32(72, scans);
    if (headerSize == 0) return true;
    if (!partInside(record, headerAt, headerSize) || !partInside(record, bitsAt, bitsSize)) return false;
    DibLayout layout;
    if (!readDibLayout(ByteRange(record.at(headerAt), headerSize), layout) || scans > layout.height) return false;
    if (layout.runLength()) return dibPixelsInside(layout, ByteRange(record.at(bitsAt), bitsSize));
    return bitsSize >= layout.rowBytes * scans;
}

// The object index of a record that makes, deletes or selects one: inside the handle table the
// header announces (selections may name a stock object instead).
bool objectIndexInside(const ByteRange& record, std::uint32_t handles, bool stockAllowed) {
    std::uint32_t index;
    record.u32(8, index);
    if (stockAllowed && (index & kStockObjectBit)) return true;
    return index >= 1 && index < handles;
}

// The rules of one record beyond its framing.
bool emfRecordInside(const ByteRange& record, std::uint32_t type, std::uint32_t handles) {
    if (record.size() < minimumSizeOf(type)) return false;
    std::uint32_t n = 0, m = 0;
    switch (type) {
        case 2: case 3: case 4: case 5: case 6:  // poly-lines, polygons and Béziers, 32-bit points
            return record.u32(24, n) && pointsInside(record, 28, n, 8);
        case 85: case 86: case 87: case 88: case 89:  // the same with 16-bit points
            return record.u32(24, n) && pointsInside(record, 28, n, 4);
        case 7: case 8: return polyPolygonInside(record, 8);
        case 90: case 91: return polyPolygonInside(record, 4);
        case 56: return record.u32(24, n) && pointsInside(record, 28, n, 9);   // points and their kinds
        case 92: return record.u32(24, n) && pointsInside(record, 28, n, 5);
        case 83: case 84: return recordTextInside(record, 36, type == 84);
        case 96: case 97: {
            if (!record.u32(36, n) || !pointsInside(record, 40, n, 40)) return false;
            for (std::uint32_t i = 0; i < n; ++i)
                if (!recordTextInside(record, 40 + static_cast<std::size_t>(i) * 40, type == 97)) return false;
            return true;
        }
        case 76: case 77: case 114: case 116: return recordBitmapInside(record, 84);
        case 78: return recordBitmapInside(record, 84) && recordBitmapInside(record, 112);
        case 79: return recordBitmapInside(record, 96) && recordBitmapInside(record, 124);
        case 80: return scanLinesInside(record);
        case 81: return recordBitmapInside(record, 48);
        case 93: case 94: return objectIndexInside(record, handles, false) && recordBitmapInside(record, 16);
        case 95:
            return objectIndexInside(record, handles, false) && recordBitmapInside(record, 12) && record.u32(48, n) &&
                   pointsInside(record, 52, n, 4);
        case 49: return objectIndexInside(record, handles, false) && record.u16(14, n) && pointsInside(record, 16, n, 4);
        case 50:
            return objectIndexInside(record, handles, false) && record.u32(16, n) && pointsInside(record, 20, n, 4);
        case 38: case 39: case 40: case 51: case 82: case 99: case 101: case 120:
            return objectIndexInside(record, handles, false);
        case 37: case 48: case 100: return objectIndexInside(record, handles, true);
        case 14: return record.u32(8, n) && record.u32(12, m) && (n == 0 || (m >= 8 && record.holds(m, n * 4ull)));
        case 70: return record.u32(8, n) && record.holds(12, n);
        case 71: case 72: case 73: case 74: case 75: {
            const std::size_t sizeAt = type == 75 ? 8 : 24;
            const std::size_t dataAt = type == 75 ? 16 : type == 71 ? 32 : type == 72 ? 40 : 28;
            if (!record.u32(sizeAt, n) || !record.holds(dataAt, n)) return false;
            if ((type == 71 || type == 72) && !objectIndexInsideAt(record, 28, handles)) return false;
            if (n == 0) return type == 75;  // selecting the default clip region carries no region
            const ByteRange region(record.at(dataAt), n);
            std::uint32_t headerSize, rectangles;
            return region.u32(0, headerSize) && headerSize == 32 && region.u32(8, rectangles) &&
                   region.holds(32, static_cast<std::uint64_t>(rectangles) * 16);
        }
        default: return true;
    }
}

}  // namespace

bool validEnhancedMetafile(const std::uint8_t* bytes, std::size_t size) {
    const ByteRange file(bytes, size);
    std::uint32_t type, headerSize, signature, length, records, handles;
    if (!file.u32(0, type) || !file.u32(4, headerSize) || !file.u32(40, signature) || !file.u32(48, length) ||
        !file.u32(52, records) || !file.u16(56, handles))
        return false;
    if (type != kEmfHeaderRecord || signature != kEmfSignature || headerSize < kEmfHeaderMinimum || headerSize % 4 != 0)
        return false;
    if (length < headerSize || length > size || handles == 0) return false;
    std::uint32_t descriptionLength, descriptionAt;
    file.u32(64, descriptionLength);
    file.u32(68, descriptionAt);
    if (descriptionLength != 0 && !ByteRange(bytes, headerSize).holds(descriptionAt, descriptionLength * 2ull)) return false;

    const ByteRange metafile = file.first(length);
    std::size_t pos = headerSize;
    std::uint32_t seen = 1, lastType = kEmfHeaderRecord;
    while (pos < length) {
        std::uint32_t recordType, recordSize;
        if (!metafile.u32(pos, recordType) || !metafile.u32(pos + 4, recordSize)) return false;
        if (recordSize < 8 || recordSize % 4 != 0 || !metafile.holds(pos, recordSize)) return false;
        if (recordType == kEmfHeaderRecord || lastType == kEmfEndRecord) return false;
        if (!emfRecordInside(ByteRange(metafile.at(pos), recordSize), recordType, handles)) return false;
        lastType = recordType;
        ++seen;
        pos += recordSize;
    }
    return lastType == kEmfEndRecord && seen == records;
}

bool validWindowsMetafile(const std::uint8_t* bytes, std::size_t size) {
    ByteRange file(bytes, size);
    std::uint32_t key;
    if (file.u32(0, key) && key == 0x9AC6CDD7u) file = file.from(22);
    std::uint32_t type, headerWords, words;
    if (!file.u16(0, type) || !file.u16(2, headerWords) || !file.u32(6, words)) return false;
    if ((type != 1 && type != 2) || headerWords != 9) return false;
    const std::uint64_t length = static_cast<std::uint64_t>(words) * 2;
    if (length < 18 || !file.holds(0, length)) return false;
    const ByteRange metafile = file.first(static_cast<std::size_t>(length));
    std::size_t pos = 18;
    for (;;) {
        std::uint32_t recordWords, function;
        if (!metafile.u32(pos, recordWords) || !metafile.u16(pos + 4, function)) return false;
        if (recordWords < 3 || !metafile.holds(pos, static_cast<std::uint64_t>(recordWords) * 2)) return false;
        if (function == 0) return true;
        pos += static_cast<std::size_t>(recordWords) * 2;
    }
}

}  // namespace kestrun::images
