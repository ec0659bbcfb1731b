// JPEG, GIF and PNG streams, and telling the formats of a picture apart.
#include <algorithm>

#include "byte_reader.h"
#include "image_format_checks.h"

namespace kestrun::images {
namespace {

constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// True only when range holds length bytes that match signature; the size check runs first, so
// std::equal never reads past the end.
bool startsWith(const ByteRange& range, const std::uint8_t* signature, std::size_t length) {
    return range.holds(0, length) && std::equal(signature, signature + length, range.at(0));
}

// The start-of-frame markers are 0xC0 to 0xCF without 0xC4, 0xC8 and 0xCC, which sit in that range
// but begin other kinds of segment.
bool isJpegFrameMarker(std::uint32_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// After a scan header at pos: the entropy-coded data up to the next marker that is not a restart
// marker or a stuffed byte. The position of that marker's 0xFF; false when the data runs out.
bool skipEntropyData(const ByteRange& jpeg, std::size_t& pos) {
    while (jpeg.holds(pos, 2)) {
        if (*jpeg.at(pos) != 0xFF) {
            ++pos;
            continue;
        }
        const std::uint8_t next = *jpeg.at(pos + 1);
        // A stuffed 0x00 or a restart marker is part of the data and is skipped as a pair. A fill
        // 0xFF moves on one byte so that the 0xFF after it is tested again; for example, FF FF D9
        // stops at the second FF.
        if (next == 0x00 || next == 0xFF || (next >= 0xD0 && next <= 0xD7)) {
            pos += next == 0xFF ? 1 : 2;
            continue;
        }
        return true;
    }
    return false;
}

// GIF sub-blocks from pos up to their terminating empty block; pos then follows it.
bool skipSubBlocks(const ByteRange& gif, std::size_t& pos) {
    std::uint32_t length;
    while (gif.u8(pos, length)) {
        // The length byte is passed before the zero check, so on success pos sits just after the
        // terminator.
        ++pos;
        if (length == 0) return true;
        if (!gif.holds(pos, length)) return false;
        pos += length;
    }
    return false;
}

// With the high bit set, the table holds 2 << (low three bits) colours of three bytes each, so
// flags 0x87 gives 768 bytes and 0x80 gives 6. With the high bit clear it gives 0.
std::size_t gifColourTableSize(std::uint32_t flags) { return flags & 0x80 ? 3u * (2u << (flags & 7)) : 0u; }

}  // namespace

bool validJpeg(const std::uint8_t* bytes, std::size_t size) {
    const ByteRange jpeg(bytes, size);
    std::uint32_t start;
    if (!jpeg.be16(0, start) || start != 0xFFD8) return false;
    std::size_t pos = 2;
    bool frame = false, scan = false;
    for (;;) {
        std::uint32_t lead, marker;
        if (!jpeg.u8(pos, lead) || lead != 0xFF) return false;
        while (jpeg.u8(pos, lead) && lead == 0xFF) ++pos;  // fill bytes before a marker
        if (!jpeg.u8(pos, marker)) return false;
        ++pos;
        // 0xD9 ends the stream, which is valid only once a frame header and a scan were both seen.
        if (marker == 0xD9) return frame && scan;
        if (marker == 0xD8 || marker == 0x00) return false;
        // 0x01 and the restart markers 0xD0 to 0xD7 stand alone, with no length field.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        std::uint32_t length;
        // The length counts its own two bytes, so it is at least 2, and the whole segment must
        // fit.
        if (!jpeg.be16(pos, length) || length < 2 || !jpeg.holds(pos, length)) return false;
        if (isJpegFrameMarker(marker)) {
            std::uint32_t width, components;
            // In a frame header, the length, a precision byte and the height come before the width
            // at pos + 5 and the component count at pos + 7. Each component takes 3 bytes, so 3
            // components need length 17.
            if (length < 8 || !jpeg.be16(pos + 5, width) || !jpeg.u8(pos + 7, components)) return false;
            if (width == 0 || components == 0 || length != 8 + 3 * components) return false;
            frame = true;
        }
        if (marker == 0xDA) {
            std::uint32_t components;
            // A scan needs an earlier frame. Its components, counted at pos + 2, take 2 bytes
            // each, so 3 give length 12. The entropy-coded data then runs to the next real marker.
            if (!frame || !jpeg.u8(pos + 2, components) || components == 0 || length != 6 + 2 * components) return false;
            pos += length;
            if (!skipEntropyData(jpeg, pos)) return false;
            scan = true;
            continue;
        }
        pos += length;
    }
}

bool validGif(const std::uint8_t* bytes, std::size_t size) {
    const ByteRange gif(bytes, size);
    static const std::uint8_t k87[] = {'G', 'I', 'F', '8', '7', 'a'}, k89[] = {'G', 'I', 'F', '8', '9', 'a'};
    if (!startsWith(gif, k87, 6) && !startsWith(gif, k89, 6)) return false;
    std::uint32_t screenFlags;
    if (!gif.u8(10, screenFlags)) return false;
    // The signature and screen descriptor take 13 bytes, with the flags at offset 10, and any
    // global table follows; flags 0x87 put the first block at 781.
    std::size_t pos = 13 + gifColourTableSize(screenFlags);
    int images = 0;
    std::uint32_t block;
    while (gif.u8(pos, block)) {
        ++pos;
        // 0x3B ends the stream, which counts as valid only after at least one image.
        if (block == 0x3B) return images > 0;
        if (block == 0x21) {
            if (!gif.holds(pos, 1)) return false;
            ++pos;  // the extension's label
            if (!skipSubBlocks(gif, pos)) return false;
        } else if (block == 0x2C) {
            std::uint32_t width, height, flags, codeSize;
            // The descriptor holds left and top, then width at +4, height at +6 and flags at +8:
            // nine bytes before any local table.
            if (!gif.u16(pos + 4, width) || !gif.u16(pos + 6, height) || !gif.u8(pos + 8, flags)) return false;
            if (width == 0 || height == 0) return false;
            pos += 9 + gifColourTableSize(flags);
            // The image data opens with a minimum code size from 1 to 8, followed by sub-blocks.
            if (!gif.u8(pos, codeSize) || codeSize < 1 || codeSize > 8) return false;
            ++pos;
            if (!skipSubBlocks(gif, pos)) return false;
            ++images;
        } else {
            return false;
        }
    }
    return false;
}

bool validPng(const std::uint8_t* bytes, std::size_t size) {
    const ByteRange png(bytes, size);
    if (!startsWith(png, kPngSignature, sizeof kPngSignature)) return false;
    std::size_t pos = sizeof kPngSignature;
    bool first = true;
    for (;;) {
        std::uint32_t length, type;
        // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC; the data and the
        // CRC must both fit.
        if (!png.be32(pos, length) || !png.be32(pos + 4, type) || length > 0x7FFFFFFFu) return false;
        if (!png.holds(pos + 8, static_cast<std::uint64_t>(length) + 4)) return false;
        const bool header = type == 0x49484452u;  // IHDR
        // IHDR must come first and nowhere else.
        if (first != header) return false;
        if (header) {
            std::uint32_t width, height;
            if (length != 13 || !png.be32(pos + 8, width) || !png.be32(pos + 12, height) || width == 0 || height == 0)
                return false;
        }
        if (type == 0x49454E44u) return true;  // IEND
        first = false;
        // The next chunk starts after 12 bytes of framing plus the data, so a 13-byte IHDR at
        // offset 8 leads to offset 33.
        pos += 12 + static_cast<std::size_t>(length);
    }
}

PictureFormat pictureFormatOf(const std::uint8_t* bytes, std::size_t size) {
    const ByteRange range(bytes, size);
    std::uint32_t first16, first32, second16, emfSignature;
    range.u16(0, first16);
    range.u32(0, first32);
    range.u16(2, second16);
    // The 16-bit values are read low byte first, as the "BM" note shows, so 0xD8FF stands for the
    // bytes 0xFF 0xD8.
    if (first16 == 0x4D42) return PictureFormat::Bitmap;  // "BM"
    if (first16 == 0xD8FF) return PictureFormat::Jpeg;
    if (first32 == 0x38464947u) return PictureFormat::Gif;  // "GIF8"
    if (startsWith(range, kPngSignature, sizeof kPngSignature)) return PictureFormat::Png;
    if (first16 == 0 && second16 == 1) return PictureFormat::Icon;
    if (first16 == 0 && second16 == 2) return PictureFormat::Cursor;
    if (first32 == 0x9AC6CDD7u) return PictureFormat::WindowsMetafile;  // with the placeable header
    if ((first16 == 1 || first16 == 2) && second16 == 9) return PictureFormat::WindowsMetafile;
    if (first32 == 1 && range.u32(40, emfSignature) && emfSignature == 0x464D4520u) return PictureFormat::EnhancedMetafile;
    return PictureFormat::Unknown;
}

bool validPicture(const std::uint8_t* bytes, std::size_t size) {
    // Only the detected format is checked, with icons checked as icon files; cursors and unknown
    // data give false.
    switch (pictureFormatOf(bytes, size)) {
        case PictureFormat::Bitmap: return validBitmapFile(bytes, size);
        case PictureFormat::Jpeg: return validJpeg(bytes, size);
        case PictureFormat::Gif: return validGif(bytes, size);
        case PictureFormat::Png: return validPng(bytes, size);
        case PictureFormat::Icon: return validIconFile(bytes, size, false);
        case PictureFormat::WindowsMetafile: return validWindowsMetafile(bytes, size);
        case PictureFormat::EnhancedMetafile: return validEnhancedMetafile(bytes, size);
        case PictureFormat::Cursor:
        case PictureFormat::Unknown: break;
    }
    return false;
}

}  // namespace kestrun::images
