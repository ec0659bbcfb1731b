// Image resources the builder packs with a program: the forms the system's loaders look for,
// numbers that do not clash with the engine's own icons, replacement by name, and files that are
// not whole refused with the file named and nothing written.
#include "image_resources.h"
#include "program_packer.h"

#include "test_pe_reader.h"
#include "test_pe_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

using kestrun::ImageResourceFile;
using kestrun::ImageResourceKind;

// Fixtures are found under the directory the build passes in KESTRUN_IMAGE_FIXTURES.
std::string fixturePath(const std::string& name) { return std::string(KESTRUN_IMAGE_FIXTURES) + "/" + name; }

// A file that cannot be opened gives an empty vector, because the stream iterators then read
// nothing.
std::vector<std::uint8_t> fixtureBytes(const std::string& name) {
    std::ifstream in(fixturePath(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Bytes become a string so they compare directly with the resource map's values; a from past the
// end makes substr throw std::out_of_range.
std::string text(const std::vector<std::uint8_t>& bytes, std::size_t from = 0, std::size_t length = std::string::npos) {
    return std::string(bytes.begin(), bytes.end()).substr(from, length);
}

ImageResourceFile imageFile(ImageResourceKind kind, const std::string& name, const std::string& fixture) {
    return {kind, name, fixture, fixtureBytes(fixture)};
}

// An engine with an icon of its own: icon images 1 and 2 and their group 101.
std::vector<std::uint8_t> engineWithIcon() {
    // The type numbers are the Win32 resource types: 3 for icon images, 14 for icon groups. All
    // three use language 1033.
    testpe::FixtureOptions options;
    options.resources.push_back({{u"", 3}, {u"", 1}, 1033, "engine icon image one"});
    options.resources.push_back({{u"", 3}, {u"", 2}, 1033, "engine icon image two"});
    options.resources.push_back({{u"", 14}, {u"", 101}, 1033, "engine icon group"});
    return testpe::makeExecutable(options);
}

// EXPECT rather than ASSERT, so a failed pack prints the error and the test goes on with an empty
// result.
std::vector<std::uint8_t> packOrFail(const std::vector<std::uint8_t>& engine, const std::vector<ImageResourceFile>& images) {
    std::vector<std::uint8_t> packed;
    std::string error;
    EXPECT_TRUE(kestrun::packImage("PRINT 1\r\n", engine, "engine.exe", packed, error, images)) << error;
    return packed;
}

// Little-endian: it reads bytes at+3 down to at, so 01 02 00 00 gives 0x201, which is 513.
// bytes.at throws when the field runs past the end.
std::uint32_t u32At(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
    return v;
}
std::uint16_t u16At(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes.at(at)) | (static_cast<unsigned char>(bytes.at(at + 1)) << 8));
}

// Resource keys read "type/name/language", with "#n" for a number and upper-cased text for a name.
TEST(ImageResources, EachKindTakesTheFormItsLoaderReads) {
    const std::vector<std::uint8_t> packed = packOrFail(
        engineWithIcon(), {imageFile(ImageResourceKind::Bitmap, "logo", "split.bmp"),
                           imageFile(ImageResourceKind::Bitmap, "201", "rle.bmp"),
                           imageFile(ImageResourceKind::Icon, "app", "icon.ico"),
                           imageFile(ImageResourceKind::Cursor, "hand", "cursor.cur"),
                           imageFile(ImageResourceKind::Picture, "photo", "photo.jpg")});
    const testpe::PeView view = testpe::readPe(packed);
    EXPECT_TRUE(view.directoriesSorted);
    const auto& r = view.resources;

    // Bitmaps: the file without its 14-byte file header, under the upper-cased name or the number.
    const std::vector<std::uint8_t> split = fixtureBytes("split.bmp"), rle = fixtureBytes("rle.bmp");
    // 14 bytes is the size of the bitmap file header; the resource starts at the info header that
    // follows it.
    EXPECT_EQ(r.at("#2/LOGO/#0"), text(split, 14));
    EXPECT_EQ(r.at("#2/#201/#0"), text(rle, 14));

    // The icon: its two images under the numbers after the engine's (3 and 4), the engine's kept,
    // and a group naming them with their sizes.
    const std::vector<std::uint8_t> icon = fixtureBytes("icon.ico");
    EXPECT_EQ(r.at("#3/#1/#1033"), "engine icon image one");
    EXPECT_EQ(r.at("#14/#101/#1033"), "engine icon group");
    const std::string group = r.at("#14/APP/#0");
    // A group is a 6-byte header (reserved, type, count) followed by one 14-byte entry per image.
    // The .ico directory uses 16-byte entries instead, ending in a file offset where the group has
    // a 2-byte id.
    ASSERT_EQ(group.size(), 6u + 2 * 14);
    // Type 1 marks an icon group, and the count of 2 matches the two images in the file.
    EXPECT_EQ(u16At(group, 2), 1);
    EXPECT_EQ(u16At(group, 4), 2);
    for (int i = 0; i < 2; ++i) {
        // For i = 1, the group entry starts at 20 and the file's directory entry at 22.
        const std::size_t entry = 6 + 14 * static_cast<std::size_t>(i), fileEntry = 6 + 16 * static_cast<std::size_t>(i);
        const std::uint16_t id = u16At(group, entry + 12);
        EXPECT_EQ(id, 3 + i);
        EXPECT_EQ(static_cast<unsigned char>(group[entry]), icon[fileEntry]) << "width";
        // In an .ico directory entry, the image size is at 8 and its file offset at 12.
        const std::uint32_t size = u32At(text(icon), fileEntry + 8), offset = u32At(text(icon), fileEntry + 12);
        EXPECT_EQ(u32At(group, entry + 8), size);
        EXPECT_EQ(r.at("#3/#" + std::to_string(id) + "/#0"), text(icon, offset, size));
    }

    // The cursor: its image with the hotspot in front, and a group of doubled height.
    const std::vector<std::uint8_t> cursor = fixtureBytes("cursor.cur");
    const std::string cursorGroup = r.at("#12/HAND/#0");
    // One cursor image gives 6 + 14 = 20 bytes.
    ASSERT_EQ(cursorGroup.size(), 6u + 14);
    // Type 2 marks a cursor group.
    EXPECT_EQ(u16At(cursorGroup, 2), 2);
    EXPECT_EQ(u16At(cursorGroup, 6), 32);
    // Width and height are 16-bit here: a 32-pixel cursor is listed as 64 high.
    EXPECT_EQ(u16At(cursorGroup, 8), 64);
    const std::uint16_t cursorId = u16At(cursorGroup, 6 + 12);
    const std::string cursorImage = r.at("#1/#" + std::to_string(cursorId) + "/#0");
    // The hotspot, x 5 and y 7, sits in front of the image as two little-endian 16-bit values.
    EXPECT_EQ(cursorImage.substr(0, 4), std::string("\x05\x00\x07\x00", 4));
    // In a .cur file, offset 18 holds the first directory entry's image offset (header 6 + field
    // 12).
    EXPECT_EQ(cursorImage.substr(4), text(cursor, u32At(text(cursor), 18)));
    // The size in the group counts the four hotspot bytes as well.
    EXPECT_EQ(u32At(cursorGroup, 6 + 8), cursorImage.size());

    // The picture: the file as it is, under the type RTIMAGE.
    EXPECT_EQ(r.at("RTIMAGE/PHOTO/#0"), text(fixtureBytes("photo.jpg")));
}

// The packed output is packed again as the engine. Names are upper-cased, so "p" and "P" land on
// the same key and the second file wins.
TEST(ImageResources, AResourceGivenAgainReplacesTheEarlierOne) {
    const std::vector<std::uint8_t> once = packOrFail(engineWithIcon(), {imageFile(ImageResourceKind::Picture, "p", "photo.jpg")});
    const std::vector<std::uint8_t> twice = packOrFail(once, {imageFile(ImageResourceKind::Picture, "P", "picture.gif")});
    const auto& r = testpe::readPe(twice).resources;
    EXPECT_EQ(r.at("RTIMAGE/P/#0"), text(fixtureBytes("picture.gif")));
    // No lower-case key is left behind by the first pack.
    EXPECT_EQ(r.count("RTIMAGE/p/#0"), 0u);
}

TEST(ImageResources, FilesThatAreNotWholeOrNotOfTheirKindAreRefusedWithTheirName) {
    std::vector<std::uint8_t> cut = fixtureBytes("split.bmp");
    // Dropping one byte makes the bitmap no longer whole.
    cut.resize(cut.size() - 1);
    // The cases are: a cut bitmap, a JPEG as a bitmap, a cursor as an icon, an icon as a cursor, a
    // cut JPEG, text as a picture, and an empty name.
    const ImageResourceFile cases[] = {
        {ImageResourceKind::Bitmap, "b", "cut.bmp", cut},
        {ImageResourceKind::Bitmap, "b", "photo.jpg", fixtureBytes("photo.jpg")},
        {ImageResourceKind::Icon, "i", "cursor.cur", fixtureBytes("cursor.cur")},
        {ImageResourceKind::Cursor, "c", "icon.ico", fixtureBytes("icon.ico")},
        {ImageResourceKind::Picture, "p", "cut_photo.jpg", fixtureBytes("cut_photo.jpg")},
        {ImageResourceKind::Picture, "p", "notes.txt", {'t', 'e', 'x', 't'}},
        {ImageResourceKind::Picture, "", "photo.jpg", fixtureBytes("photo.jpg")},
    };
    for (const ImageResourceFile& c : cases) {
        std::vector<std::uint8_t> packed;
        std::string error;
        EXPECT_FALSE(kestrun::packImage("PRINT 1\r\n", engineWithIcon(), "engine.exe", packed, error, {c})) << c.path;
        // rfind with position 0 checks that the error begins with the path followed by ": ".
        EXPECT_EQ(error.rfind(c.path + ": ", 0), 0u) << error;
        // A refused pack must leave the output untouched.
        EXPECT_TRUE(packed.empty());
    }

    // Through the whole packing step: a missing file is named, and no output is written.
    const fs::path dir = fs::temp_directory_path() / "kbuild_image_resources";
    // Clearing first removes anything left over from an earlier run.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::vector<std::uint8_t> engine = engineWithIcon();
    std::ofstream((dir / "engine.exe").string(), std::ios::binary).write(reinterpret_cast<const char*>(engine.data()),
                                                                      static_cast<std::streamsize>(engine.size()));
    std::ofstream((dir / "a.kb").string()) << "PRINT 1\n";
    std::string error;
    EXPECT_FALSE(kestrun::packProgram((dir / "a.kb").string(), (dir / "engine.exe").string(), (dir / "a.exe").string(), error,
                                      {{ImageResourceKind::Bitmap, "b", (dir / "missing.bmp").string(), {}}}));
    EXPECT_NE(error.find("missing.bmp"), std::string::npos) << error;
    // Nothing is written on failure.
    EXPECT_FALSE(fs::exists(dir / "a.exe"));
    // The same call succeeds with a real file, which shows the failure came from the missing
    // bitmap and not from the setup.
    EXPECT_TRUE(kestrun::packProgram((dir / "a.kb").string(), (dir / "engine.exe").string(), (dir / "a.exe").string(), error,
                                     {{ImageResourceKind::Bitmap, "b", fixturePath("split.bmp"), {}}}))
        << error;
    fs::remove_all(dir);
}

}  // namespace
