// The checks of image bytes: every fixture kind passes; every shorter copy, and copies with a
// damaged header field, are refused; any corruption is answered without reading past the bytes
// (each case is checked in a buffer of exactly its size, which the sanitizer tree watches).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "image_format_checks.h"

namespace kestrun::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Check = std::function<bool(const std::uint8_t*, std::size_t)>;

// Reads the whole fixture as raw bytes; if the file cannot be opened the stream has failed and the
// range is empty, which the size assertions in the tests then report as a missing fixture.
Bytes fixture(const std::string& name) {
    std::string path = KESTRUN_IMAGE_FIXTURES;
#ifdef _WIN32
    // A path that begins with a slash is taken to lie on drive Z:, so "/fx" becomes "Z:/fx".
    if (!path.empty() && path[0] == '/') path = "Z:" + path;
#endif
    std::ifstream in(path + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs check on a heap copy of exactly bytes' size, so a read past the end is a read past the
// allocation.
bool checkExact(const Check& check, const Bytes& bytes) {
    // An empty input still gets a one-byte block so the pointer is a real allocation, but the
    // length passed stays 0, so the check may read none of it.
    std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[bytes.size() ? bytes.size() : 1]);
    if (!bytes.empty()) std::memcpy(copy.get(), bytes.data(), bytes.size());
    return check(copy.get(), bytes.size());
}

// Little-endian: the low byte goes first, so 0x0300 is stored as 00 03; bits above 16 are dropped,
// and b must already reach at + 1.
void putU16(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
// Writes the two halves as 16-bit little-endian values, so 0x464D4520 lands as 20 45 4D 46.
void putU32(Bytes& b, std::size_t at, std::uint32_t v) {
    putU16(b, at, v & 0xFFFF);
    putU16(b, at + 2, v >> 16);
}
// Grows the buffer by four bytes and writes the value into them, at the old end.
void appendU32(Bytes& b, std::uint32_t v) {
    b.resize(b.size() + 4);
    putU32(b, b.size() - 4, v);
}

// A small enhanced metafile written field by field: header (108 bytes, 3 handles), a rectangle, a
// polyline of two points, a pen made in slot 1, and the end record.
Bytes smallMetafile() {
    // The header offsets used: 0 record type, 4 record size, 24 frame, 40 signature, 44 version,
    // 48 total bytes, 52 record count, 56 handle count.
    Bytes m(108, 0);
    putU32(m, 0, 1);            // header record
    putU32(m, 4, 108);
    putU32(m, 24, 0);           // frame
    putU32(m, 40, 0x464D4520);  // " EMF"
    putU32(m, 44, 0x10000);
    putU16(m, 56, 3);           // handles
    for (std::uint32_t v : {43u, 24u, 10u, 10u, 50u, 40u}) appendU32(m, v);                       // rectangle
    // Records therefore begin at 108 (rectangle, 24 bytes), 132 (polyline, 44), 176 (pen, 28) and
    // 204 (end, 20); the damaged-field cases address fields at these offsets.
    for (std::uint32_t v : {4u, 44u, 0u, 0u, 0u, 0u, 2u, 1u, 1u, 9u, 9u}) appendU32(m, v);           // polyline
    for (std::uint32_t v : {38u, 28u, 1u, 0u, 1u, 0u, 0xFFu}) appendU32(m, v);                       // pen in slot 1
    for (std::uint32_t v : {14u, 20u, 0u, 16u, 20u}) appendU32(m, v);                                // end
    // Written only after all appends: 108 + 24 + 44 + 28 + 20 = 224 bytes.
    putU32(m, 48, static_cast<std::uint32_t>(m.size()));
    putU32(m, 52, 5);  // records, the header included
    return m;
}

// A Windows metafile: header and the end record.
Bytes smallWindowsMetafile() {
    // A header of 18 bytes is 9 words; the appended end record is 3 words, stored as a 32-bit
    // little-endian size followed by a zero function, so the total of 12 words matches the 24
    // bytes built.
    Bytes m(18, 0);
    putU16(m, 0, 1);
    putU16(m, 2, 9);
    putU16(m, 4, 0x300);
    putU32(m, 6, 12);  // words: header 9, end record 3
    m.insert(m.end(), {3, 0, 0, 0, 0, 0});
    return m;
}

// The bytes come from a generator, so each test builds or reads a fresh copy; format is what
// pictureFormatOf must report, or kNotAPicture to skip that check.
struct KindCase {
    const char* name;
    std::function<Bytes()> bytes;
    Check check;
    images::PictureFormat format;
};

// Marks a kind that is not tested through pictureFormatOf or validPicture.
const images::PictureFormat kNotAPicture = images::PictureFormat::Unknown;

std::vector<KindCase> kindCases() {
    using images::PictureFormat;
    auto file = [](const char* name) { return [name] { return fixture(name); }; };
    auto icon = [](bool cursor) { return [cursor](const std::uint8_t* b, std::size_t n) { return images::validIconFile(b, n, cursor); }; };
    // Drops the 14-byte bitmap file header of split.bmp, leaving the packed form that starts at
    // the header-size field.
    auto packed = [] {
        Bytes b = fixture("split.bmp");
        return Bytes(b.begin() + 14, b.end());
    };
    return {
        {"24-bit bitmap file", file("split.bmp"), images::validBitmapFile, PictureFormat::Bitmap},
        {"run-length bitmap file", file("rle.bmp"), images::validBitmapFile, PictureFormat::Bitmap},
        {"bitmap file with the long header", file("long_header.bmp"), images::validBitmapFile, PictureFormat::Bitmap},
        {"packed bitmap (resource form)", packed, images::validPackedBitmap, kNotAPicture},
        {"icon file", file("icon.ico"), icon(false), PictureFormat::Icon},
        {"cursor file", file("cursor.cur"), icon(true), PictureFormat::Cursor},
        {"JPEG", file("photo.jpg"), images::validJpeg, PictureFormat::Jpeg},
        {"GIF", file("picture.gif"), images::validGif, PictureFormat::Gif},
        {"PNG", file("picture.png"), images::validPng, PictureFormat::Png},
        {"enhanced metafile", smallMetafile, images::validEnhancedMetafile, PictureFormat::EnhancedMetafile},
        {"Windows metafile", smallWindowsMetafile, images::validWindowsMetafile, PictureFormat::WindowsMetafile},
    };
}

TEST(ImageFormats, EveryKindPassesAndIsToldApartByItsFirstBytes) {
    for (const KindCase& c : kindCases()) {
        const Bytes bytes = c.bytes();
        // Guards against an empty vector from a fixture that could not be read.
        ASSERT_GT(bytes.size(), 16u) << c.name << ": fixture missing";
        EXPECT_TRUE(checkExact(c.check, bytes)) << c.name;
        if (c.format != kNotAPicture) {
            EXPECT_EQ(images::pictureFormatOf(bytes.data(), bytes.size()), c.format) << c.name;
            // The picture loader takes every kind but cursors.
            EXPECT_EQ(checkExact(images::validPicture, bytes), c.format != images::PictureFormat::Cursor) << c.name;
        }
    }
    EXPECT_FALSE(images::validPicture(nullptr, 0));
    const Bytes text = {'n', 'o', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
    EXPECT_FALSE(checkExact(images::validPicture, text));
}

// Each prefix of length 0 up to one byte short of the whole must be refused; after a fourth
// accepted prefix the kind is abandoned, which caps the failure output.
TEST(ImageFormats, EveryShorterCopyIsRefused) {
    for (const KindCase& c : kindCases()) {
        const Bytes bytes = c.bytes();
        int accepted = 0;
        for (std::size_t length = 0; length < bytes.size(); ++length) {
            if (checkExact(c.check, Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length)))) {
                ++accepted;
                ADD_FAILURE() << c.name << " cut to " << length << " of " << bytes.size() << " bytes was accepted";
            }
            if (accepted > 3) break;
        }
    }
}

// One case overwrites a single field of a copy that passes and expects the check to refuse it.
struct FieldCase {
    const char* name;
    const char* file;  // a fixture, or "" for the small metafile
    std::size_t at;
    int width;         // 1, 2 or 4 bytes, little-endian
    std::uint32_t value;
};

TEST(ImageFormats, DamagedHeaderFieldsAreRefused) {
    const FieldCase cases[] = {
        {"bitmap: not BM", "split.bmp", 0, 1, 'X'},
        {"bitmap: pixels start past the end", "split.bmp", 10, 4, 0x10000},
        {"bitmap: pixels start inside the header", "split.bmp", 10, 4, 20},
        {"bitmap: unknown header size", "split.bmp", 14, 4, 41},
        {"bitmap: width 0", "split.bmp", 18, 4, 0},
        {"bitmap: width beyond any screen", "split.bmp", 18, 4, 0x7FFFFFFF},
        {"bitmap: more rows than the file holds", "split.bmp", 22, 4, 31},
        {"bitmap: two planes", "split.bmp", 26, 2, 2},
        {"bitmap: 7 bits a pixel", "split.bmp", 28, 2, 7},
        {"bitmap: embedded JPEG", "split.bmp", 30, 4, 4},
        {"bitmap: run-length with 24 bits", "split.bmp", 30, 4, 1},
        {"run-length bitmap: stream longer than the file", "rle.bmp", 34, 4, 0x10000},
        {"run-length bitmap: more colours than 8 bits hold", "rle.bmp", 46, 4, 257},
        {"icon: no images", "icon.ico", 4, 2, 0},
        {"icon: type 3", "icon.ico", 2, 2, 3},
        {"icon: image past the end", "icon.ico", 18, 4, 0x100000},
        {"icon: image larger than the file", "icon.ico", 14, 4, 0x100000},
        {"icon: image inside the directory", "icon.ico", 18, 4, 6},
        {"icon: image header with 5 bits a pixel", "icon.ico", 0x26 + 14, 2, 5},
        {"JPEG: no start marker", "photo.jpg", 1, 1, 0xD9},
        {"JPEG: first segment longer than the file", "photo.jpg", 4, 1, 0xFF},
        {"GIF: not GIF", "picture.gif", 0, 1, 'J'},
        {"PNG: header chunk not first", "picture.png", 12, 1, 'X'},
        {"PNG: chunk longer than the file", "picture.png", 8, 1, 0x7F},
        {"metafile: not a header record", "", 0, 4, 2},
        {"metafile: no signature", "", 40, 4, 0},
        {"metafile: length past the end", "", 48, 4, 0x1000},
        {"metafile: record count off", "", 52, 4, 4},
        {"metafile: no handles", "", 56, 2, 0},
        {"metafile: record size not in words", "", 108 + 4, 4, 26},
        {"metafile: record size below its header", "", 108 + 4, 4, 4},
        {"metafile: polyline with more points than its record", "", 132 + 24, 4, 3},
        {"metafile: pen made beyond the handle table", "", 176 + 8, 4, 3},
        {"metafile: pen made in the metafile's own slot", "", 176 + 8, 4, 0},
        {"metafile: end record missing", "", 204, 4, 70},
    };
    const std::map<std::string, Check> checks = {
        {"split.bmp", images::validBitmapFile}, {"rle.bmp", images::validBitmapFile},
        {"icon.ico", [](const std::uint8_t* b, std::size_t n) { return images::validIconFile(b, n, false); }},
        {"photo.jpg", images::validJpeg}, {"picture.gif", images::validGif}, {"picture.png", images::validPng},
        {"", images::validEnhancedMetafile},
    };
    for (const FieldCase& c : cases) {
        // An empty file name selects the built metafile, whose offsets the metafile cases use.
        Bytes bytes = *c.file ? fixture(c.file) : smallMetafile();
        // Keeps even a 4-byte write inside the buffer.
        ASSERT_GT(bytes.size(), c.at + 4) << c.name;
        const Check& check = checks.at(c.file);
        // Confirms that the undamaged copy passes, so a refusal can only come from the changed
        // field.
        ASSERT_TRUE(checkExact(check, bytes)) << c.name << ": the undamaged copy must pass";
        if (c.width == 1) bytes[c.at] = static_cast<std::uint8_t>(c.value);
        if (c.width == 2) putU16(bytes, c.at, c.value);
        if (c.width == 4) putU32(bytes, c.at, c.value);
        EXPECT_FALSE(checkExact(check, bytes)) << c.name;
    }
}

// Only the first 160 bytes are varied, five values each, and both the kind's own check and
// validPicture run on every copy; their answers are ignored.
TEST(ImageFormats, AnyByteOfTheHeadersSetToAnyExtremeIsAnsweredWithinTheBytes) {
    // Whatever the answer, it is reached without reading outside the copy (the sanitizer tree
    // stops on any such read); the loop only has to run through.
    for (const KindCase& c : kindCases()) {
        const Bytes bytes = c.bytes();
        const std::size_t reach = std::min<std::size_t>(bytes.size(), 160);
        for (std::size_t at = 0; at < reach; ++at)
            for (std::uint8_t value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
                Bytes damaged = bytes;
                damaged[at] = value;
                checkExact(c.check, damaged);
                checkExact(images::validPicture, damaged);
            }
    }
}

TEST(ImageFormats, IconDirectoriesAndGroupsAreRead) {
    const Bytes icon = fixture("icon.ico");
    std::vector<images::IconFileEntry> entries;
    ASSERT_TRUE(images::readIconFile(icon.data(), icon.size(), false, entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].width, 32);
    EXPECT_EQ(entries[1].width, 16);
    // The same icon bytes read with the cursor flag must be refused.
    EXPECT_FALSE(images::readIconFile(icon.data(), icon.size(), true, entries)) << "an icon is no cursor";

    const Bytes cursor = fixture("cursor.cur");
    ASSERT_TRUE(images::readIconFile(cursor.data(), cursor.size(), true, entries));
    ASSERT_EQ(entries.size(), 1u);
    // In a cursor these two fields hold the hotspot, here 5 and 7.
    EXPECT_EQ(entries[0].planesOrHotspotX, 5);
    EXPECT_EQ(entries[0].bitCountOrHotspotY, 7);

    const Bytes group = fixture("missing_image_group.bin");
    std::vector<images::IconGroupEntry> members;
    ASSERT_TRUE(images::readIconGroup(group.data(), group.size(), false, members));
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].imageId, 0x7777);
    // A group one byte short must be refused even though its only entry was read from the full
    // bytes.
    EXPECT_FALSE(images::readIconGroup(group.data(), group.size() - 1, false, members));
    EXPECT_FALSE(images::readIconGroup(group.data(), group.size(), true, members)) << "an icon group is no cursor group";
}

}  // namespace
}  // namespace kestrun::test
