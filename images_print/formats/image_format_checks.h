// Checks of image bytes before the platform reads them: a file or a resource is handed to the
// platform's loaders only when every structure the loaders follow (headers, colour tables, pixel
// rows, directory entries, records, blocks) lies inside the bytes and holds values the format
// allows. A file cut short or with a damaged header is refused here, so no loader ever reads past
// the end of what was given. Free of platform headers: the builder uses the icon directory reader
// too, and the native tests and the sanitizer tree check all of it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrun::images {

// The formats a picture may come in, told by their first bytes.
enum class PictureFormat { Unknown, Bitmap, Jpeg, Gif, Png, Icon, Cursor, WindowsMetafile, EnhancedMetafile };

// The format whose signature starts bytes; Unknown when none does.
PictureFormat pictureFormatOf(const std::uint8_t* bytes, std::size_t size);

// A bitmap file: the file header ("BM"), a bitmap header the platform knows, the colour table and
// the pixel rows (or the run-length stream, which must end) all inside size bytes.
bool validBitmapFile(const std::uint8_t* bytes, std::size_t size);

// A packed bitmap (bitmap header, colour table, pixels: a bitmap resource, a bitmap file without
// its file header).
bool validPackedBitmap(const std::uint8_t* bytes, std::size_t size);

// One image of an icon or cursor file or resource: a PNG stream, or a bitmap header whose height
// covers the colour rows and the mask rows, followed by both.
bool validIconImage(const std::uint8_t* bytes, std::size_t size);

// One entry of an icon or cursor file's directory. For cursors, hotspotX and hotspotY are the
// fields icons use for planes and bits per pixel.
struct IconFileEntry {
    std::uint8_t width, height, colourCount;
    std::uint16_t planesOrHotspotX, bitCountOrHotspotY;
    std::uint32_t offset, size;
};

// Reads the directory of an icon file (cursor false) or cursor file (cursor true). True when the
// header names that kind, there is at least one entry, and every entry's image lies inside the
// file and passes validIconImage.
bool readIconFile(const std::uint8_t* bytes, std::size_t size, bool cursor, std::vector<IconFileEntry>& entries);

// An icon or cursor file of that kind (readIconFile without the entries).
bool validIconFile(const std::uint8_t* bytes, std::size_t size, bool cursor);

// One entry of an icon or cursor group resource: the resource id of its image.
struct IconGroupEntry {
    std::uint16_t imageId;
    std::uint32_t size;
};

// Reads an icon group (cursor false) or cursor group (cursor true) resource. True when the header
// names that kind and every entry lies inside size.
bool readIconGroup(const std::uint8_t* bytes, std::size_t size, bool cursor, std::vector<IconGroupEntry>& entries);

// An enhanced metafile: its header, then records that each lie inside the file's length, the last
// of them the end-of-file record, with the counted arrays, texts and bitmaps of the records that
// carry them inside their record.
bool validEnhancedMetafile(const std::uint8_t* bytes, std::size_t size);

// A Windows metafile (with or without the placeable header): its header and records inside the
// bytes, ending with the end record.
bool validWindowsMetafile(const std::uint8_t* bytes, std::size_t size);

// A JPEG stream: start marker, segments inside the bytes, a frame header before the first scan,
// and the end marker.
bool validJpeg(const std::uint8_t* bytes, std::size_t size);

// A GIF stream: header, screen descriptor and colour tables, images and extensions made of
// sub-blocks inside the bytes, at least one image, and the trailer.
bool validGif(const std::uint8_t* bytes, std::size_t size);

// A PNG stream: signature, the header chunk first, chunks inside the bytes, and the end chunk.
bool validPng(const std::uint8_t* bytes, std::size_t size);

// A picture for the platform's picture loader: a format it reads (bitmap, JPEG, GIF, PNG, icon,
// Windows or enhanced metafile) whose bytes pass that format's check.
bool validPicture(const std::uint8_t* bytes, std::size_t size);

}  // namespace kestrun::images
