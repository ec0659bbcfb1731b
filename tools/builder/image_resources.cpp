/*
 * Turns image files into entries of a resource tree. addImageResources checks each file and hands
 * it by kind to addBitmap, addIconOrCursor or addPicture, which store bytes through putResource
 * under a type directory that typeDirectory finds or makes. Names go through keyOf, so a decimal
 * name becomes a numbered key and anything else an upper-cased name. Icon and cursor images take
 * fresh numbers from nextFreeId, and their group resource lists those numbers. All work happens on
 * a copy of the tree, which replaces the caller's only after every file went in.
 */
#include "image_resources.h"

#include <algorithm>

#include "dib_layout.h"
#include "image_format_checks.h"

namespace kestrun {
namespace {

constexpr std::uint16_t kCursorType = 1, kBitmapType = 2, kIconType = 3, kCursorGroupType = 12, kIconGroupType = 14;
constexpr char16_t kPictureType[] = u"RTIMAGE";
constexpr std::uint16_t kLanguageNeutral = 0;

// Little-endian writers. appendU16 keeps only the low 16 bits, so appendU16(out, 0x12345) appends
// 0x45, 0x23.
void appendU16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}
void appendU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    appendU16(out, value & 0xFFFF);
    appendU16(out, value >> 16);
}

// A resource key: an id when text is a number from 1 to 65535, else the upper-cased name.
ResourceEntry keyOf(const std::string& text) {
    ResourceEntry key;
    // Five digits at most keeps stoul in range. The range test then decides: "00012" becomes id
    // 12, while "0" and "65536" become names.
    const bool digits = !text.empty() && text.size() <= 5 &&
                        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    const unsigned long number = digits ? std::stoul(text) : 0;
    if (number >= 1 && number <= 0xFFFF) {
        key.id = static_cast<std::uint16_t>(number);
    } else {
        key.hasName = true;
        // Each byte becomes one char16_t of the same value; no multibyte decoding is done.
        for (char c : text) key.name.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
        key.name = upperCaseResourceName(key.name);
    }
    return key;
}

bool sameKey(const ResourceEntry& a, const ResourceEntry& b) {
    // Names are upper-cased on both sides, since entries read from an existing tree did not pass
    // through keyOf. A name key never equals an id key.
    return a.hasName == b.hasName && (a.hasName ? upperCaseResourceName(a.name) == upperCaseResourceName(b.name) : a.id == b.id);
}

// The directory of a resource type (made when missing); null when the type is a leaf (damaged).
ResourceDirectory* typeDirectory(ResourceDirectory& root, const ResourceEntry& typeKey) {
    // A new type directory is appended to root.entries, so the returned pointer holds only until
    // root.entries changes again.
    auto found = std::find_if(root.entries.begin(), root.entries.end(), [&](const ResourceEntry& e) { return sameKey(e, typeKey); });
    if (found == root.entries.end()) {
        ResourceEntry created = typeKey;
        created.isDirectory = true;
        root.entries.push_back(std::move(created));
        return &root.entries.back().directory;
    }
    // A type stored as a data leaf cannot hold names, so null reports the tree as damaged.
    return found->isDirectory ? &found->directory : nullptr;
}

ResourceEntry numberedType(std::uint16_t id) {
    ResourceEntry key;
    key.id = id;
    return key;
}

// Puts bytes under type/name (neutral language), replacing what was there under that name.
bool putResource(ResourceDirectory& root, const ResourceEntry& typeKey, const ResourceEntry& nameKey,
                 std::vector<std::uint8_t> bytes) {
    ResourceDirectory* names = typeDirectory(root, typeKey);
    if (!names) return false;
    // Every entry under this name goes, whatever languages it held, so the name ends with exactly
    // one language-neutral leaf.
    names->entries.erase(std::remove_if(names->entries.begin(), names->entries.end(),
                                        [&](const ResourceEntry& e) { return sameKey(e, nameKey); }),
                         names->entries.end());
    ResourceEntry leaf;
    leaf.id = kLanguageNeutral;
    leaf.data = std::move(bytes);
    ResourceEntry named = nameKey;
    named.isDirectory = true;
    named.directory.entries.push_back(std::move(leaf));
    names->entries.push_back(std::move(named));
    return true;
}

// The first number above every numbered resource of the type.
std::uint32_t nextFreeId(ResourceDirectory& root, std::uint16_t type) {
    // This makes the type directory when it is missing. Named entries are skipped. With ids 1, 3
    // and 7 the result is 8; with none it is 1; a 65535 present gives 65536, which callers must
    // check.
    ResourceDirectory* names = typeDirectory(root, numberedType(type));
    std::uint32_t next = 1;
    if (names)
        for (const ResourceEntry& e : names->entries)
            if (!e.hasName) next = std::max<std::uint32_t>(next, e.id + 1u);
    return next;
}

// A bitmap file as a bitmap resource: the bitmap header and colour table, then the pixels from
// where the file header says they start.
bool addBitmap(ResourceDirectory& root, const ImageResourceFile& image) {
    const std::vector<std::uint8_t>& b = image.bytes;
    // The bytes are validated before any offset is read from them. The first 14 bytes are the file
    // header, which a bitmap resource leaves out.
    if (!images::validBitmapFile(b.data(), b.size())) return false;
    images::DibLayout layout;
    images::readDibLayout(images::ByteRange(b.data() + 14, b.size() - 14), layout);
    // The pixel offset is the little-endian 32-bit field at bytes 10 to 13, counted from the
    // file's start.
    const std::size_t pixelsAt = b[10] | (b[11] << 8) | (b[12] << 16) | (static_cast<std::size_t>(b[13]) << 24);
    // A run-length bitmap takes its pixel size from the header's image size. Others use row bytes
    // times height: 12 bytes per row and 4 rows give 48.
    const std::uint64_t pixels = layout.runLength() ? layout.imageSize : layout.rowBytes * static_cast<std::uint64_t>(layout.height);
    // The header and colour table are followed straight by the pixels, so any gap the file had
    // between them is dropped.
    std::vector<std::uint8_t> packed(b.begin() + 14, b.begin() + 14 + static_cast<std::ptrdiff_t>(layout.headerAndTable));
    packed.insert(packed.end(), b.begin() + static_cast<std::ptrdiff_t>(pixelsAt),
                  b.begin() + static_cast<std::ptrdiff_t>(pixelsAt + pixels));
    return putResource(root, numberedType(kBitmapType), keyOf(image.name), std::move(packed));
}

// The bits per pixel of an icon image (its bitmap header's, or 32 for PNG).
std::uint32_t bitCountOf(const std::uint8_t* image, std::size_t size) {
    images::DibLayout layout;
    // Bytes that readDibLayout does not take as a bitmap header count as 32 bits.
    return images::readDibLayout(images::ByteRange(image, size), layout) ? layout.bitCount : 32;
}

// An icon or cursor file as its images and their group.
bool addIconOrCursor(ResourceDirectory& root, const ImageResourceFile& image, bool cursor) {
    std::vector<images::IconFileEntry> entries;
    if (!images::readIconFile(image.bytes.data(), image.bytes.size(), cursor, entries)) return false;
    const std::uint16_t imageType = cursor ? kCursorType : kIconType;
    std::uint32_t id = nextFreeId(root, imageType);
    // Every id must fit in 16 bits. From a next id of 65535, one image fits, but two give 65537 >
    // 65536 and are refused.
    if (id + entries.size() > 0x10000) return false;
    std::vector<std::uint8_t> group;
    // Group header: a zero word, the type (1 for icon, 2 for cursor) and the image count.
    appendU16(group, 0);
    appendU16(group, cursor ? 2 : 1);
    appendU16(group, static_cast<std::uint32_t>(entries.size()));
    for (const images::IconFileEntry& entry : entries) {
        const std::uint8_t* bytes = image.bytes.data() + entry.offset;
        std::vector<std::uint8_t> data;
        // A cursor image starts with its hotspot, which the cursor file keeps in the fields that
        // icons use for planes and bit count.
        if (cursor) {
            appendU16(data, entry.planesOrHotspotX);
            appendU16(data, entry.bitCountOrHotspotY);
        }
        data.insert(data.end(), bytes, bytes + entry.size);
        // An icon's directory bit count is used when it is not zero. A cursor's field holds the
        // hotspot, so its bit count comes from the image header.
        const std::uint32_t bitCount = entry.bitCountOrHotspotY != 0 && !cursor ? entry.bitCountOrHotspotY : bitCountOf(bytes, entry.size);
        if (cursor) {
            // 16-bit sizes where 0 means 256, with the height doubled: 32 is recorded as 64, and 0
            // as 512.
            appendU16(group, entry.width ? entry.width : 256);
            appendU16(group, (entry.height ? entry.height : 256) * 2u);
        } else {
            group.push_back(entry.width);
            group.push_back(entry.height);
            group.push_back(entry.colourCount);
            group.push_back(0);
        }
        // Planes is written as 1. The size is taken after the hotspot was prepended, so a cursor's
        // size counts four extra bytes. The id written here is the one the image is stored under
        // below.
        appendU16(group, 1);
        appendU16(group, bitCount);
        appendU32(group, static_cast<std::uint32_t>(data.size()));
        appendU16(group, id);
        ResourceEntry imageKey;
        imageKey.id = static_cast<std::uint16_t>(id++);
        if (!putResource(root, numberedType(imageType), imageKey, std::move(data))) return false;
    }
    return putResource(root, numberedType(cursor ? kCursorGroupType : kIconGroupType), keyOf(image.name), std::move(group));
}

bool addPicture(ResourceDirectory& root, const ImageResourceFile& image) {
    if (!images::validPicture(image.bytes.data(), image.bytes.size())) return false;
    ResourceEntry type;
    type.hasName = true;
    type.name = kPictureType;
    // Pictures are stored byte for byte under the named type.
    return putResource(root, type, keyOf(image.name), image.bytes);
}

const char* kindName(ImageResourceKind kind) {
    switch (kind) {
        case ImageResourceKind::Bitmap: return "a whole bitmap file";
        case ImageResourceKind::Icon: return "a whole icon file";
        case ImageResourceKind::Cursor: return "a whole cursor file";
        case ImageResourceKind::Picture: return "a whole picture (JPEG, GIF, PNG, bitmap, icon or metafile)";
    }
    return "";
}

}  // namespace

bool imageResourceKindOf(const std::string& word, ImageResourceKind& kind) {
    if (word == "bitmap") kind = ImageResourceKind::Bitmap;
    else if (word == "icon") kind = ImageResourceKind::Icon;
    else if (word == "cursor") kind = ImageResourceKind::Cursor;
    else if (word == "picture") kind = ImageResourceKind::Picture;
    else return false;
    return true;
}

bool checkImageResourceFile(const ImageResourceFile& image, std::string& error) {
    const std::uint8_t* bytes = image.bytes.data();
    const std::size_t size = image.bytes.size();
    bool whole = false;
    switch (image.kind) {
        case ImageResourceKind::Bitmap: whole = images::validBitmapFile(bytes, size); break;
        case ImageResourceKind::Icon: whole = images::validIconFile(bytes, size, false); break;
        case ImageResourceKind::Cursor: whole = images::validIconFile(bytes, size, true); break;
        case ImageResourceKind::Picture: whole = images::validPicture(bytes, size); break;
    }
    // A missing name is reported before any fault in the bytes. On success, error is left
    // untouched.
    if (image.name.empty()) {
        error = image.path + ": the resource has no name";
        return false;
    }
    if (!whole) error = image.path + ": not " + kindName(image.kind);
    return whole;
}

bool addImageResources(ResourceDirectory& root, const std::vector<ImageResourceFile>& images, std::string& error) {
    // Working on a copy means a file refused part way through leaves root without any of the
    // earlier files.
    ResourceDirectory work = root;
    for (const ImageResourceFile& image : images) {
        if (!checkImageResourceFile(image, error)) return false;
        bool added = false;
        switch (image.kind) {
            case ImageResourceKind::Bitmap: added = addBitmap(work, image); break;
            case ImageResourceKind::Icon: added = addIconOrCursor(work, image, false); break;
            case ImageResourceKind::Cursor: added = addIconOrCursor(work, image, true); break;
            case ImageResourceKind::Picture: added = addPicture(work, image); break;
        }
        // These failures come from the tree (a type that is a leaf, or no ids left), so the
        // message blames the executable.
        if (!added) {
            error = "damaged executable: its resources cannot take " + image.path;
            return false;
        }
    }
    // By now, a later file with the same kind and name has replaced an earlier one; sorting once
    // fixes the final order.
    sortResourceTree(work);
    root = std::move(work);
    return true;
}

}  // namespace kestrun
