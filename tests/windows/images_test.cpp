// The image statements on real windows: every kind loaded from files, resources and the system's
// own set, measured, drawn where the surface's pixels show it, stretched, and freed; their errors;
// damaged and cut files and resources refused; numbers that are no image never used; images freed
// at the end of the run; and no handle left behind by a thousand load-draw-free cycles.
#include <ole2.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <tuple>

#include "window_harness.h"

namespace kestrun::test {
namespace {

const char kProgram[] = R"(DIM w : WINDOW
DIM empty : WINDOW
DIM h : INT
DIM g : INT
DIM bw : INT
DIM bh : INT
OPENWINDOW w, 0, 0, 500, 400, 0, 0, "Images", onEvent
END
SUB onEvent
  RETURN
)";

constexpr COLORREF kMagenta = 0xFF00FF;
constexpr COLORREF kPhotoBlue = RGB(0x20, 0x60, 0xC0);
constexpr COLORREF kGifRed = RGB(0xC0, 0x20, 0x20);
constexpr COLORREF kPngGreen = RGB(0x20, 0xC0, 0x20);

// The fixture directory as Windows sees it.
std::string fixtureDir() {
    std::string dir = KESTRUN_IMAGE_FIXTURES;
    if (!dir.empty() && dir[0] == '/') dir = "Z:" + dir;
    return dir;
}
std::string fixture(const std::string& name) { return fixtureDir() + "/" + name; }

std::vector<char> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void writeBytes(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A colour within tolerance of another in each channel (compressed pictures are near, not exact).
bool closeTo(COLORREF got, COLORREF want, int tolerance = 12) {
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

class Images : public WindowProgram {
protected:
    void SetUp() override {
        ::OleInitialize(nullptr);
        WindowProgram::SetUp();
        ASSERT_EQ(run(kProgram), 0);
        ASSERT_NE(hwnd("w"), nullptr);
        char temp[MAX_PATH];
        ::GetTempPathA(MAX_PATH, temp);
        scratch = std::string(temp) + "kestrun-images-" + std::to_string(::GetCurrentProcessId());
        ::CreateDirectoryA(scratch.c_str(), nullptr);
        writeMetafile(scratch + "\\red.emf");
    }
    void TearDown() override {
        WindowProgram::TearDown();
        for (const char* name : {"red.emf", "cut.img", "flipped.img"}) ::DeleteFileA((scratch + "\\" + name).c_str());
        ::RemoveDirectoryA(scratch.c_str());
        ::OleUninitialize();
    }

    // An enhanced metafile of one red 100 x 50 rectangle at its origin.
    static void writeMetafile(const std::string& path) {
        HDC recorder = ::CreateEnhMetaFileA(nullptr, path.c_str(), nullptr, nullptr);
        ASSERT_NE(recorder, nullptr);
        const RECT area{0, 0, 100, 50};
        HBRUSH red = ::CreateSolidBrush(kRed);
        ::FillRect(recorder, &area, red);
        ::DeleteObject(red);
        ::DeleteEnhMetaFile(::CloseEnhMetaFile(recorder));
    }

    // Loads source (a program expression) with type into h; h's value.
    std::int32_t load(const std::string& source, const std::string& type) {
        EXPECT_EQ(statement("h = LOADIMAGE(" + source + ", " + type + ")"), 0) << source;
        return intOf("h");
    }
    static std::string quoted(const std::string& text) { return "\"" + text + "\""; }
    void clear() { ASSERT_EQ(statement("CLEARWINDOW w, 0xFFFFFF"), 0); }
    COLORREF at(int x, int y) { return surfacePixel(window("w"), x, y); }

    std::string scratch;
};

struct PixelCheck {
    int x, y;
    COLORREF colour;
    bool exact;
};
struct LoadDrawCase {
    const char* name;
    std::string source;  // a program expression
    const char* type;
    std::string draw;    // the arguments after "DRAWIMAGE w, h, "
    std::vector<PixelCheck> pixels;
};

TEST_F(Images, EveryKindLoadsFromFilesAndResourcesAndDrawsWhereItShould) {
    const LoadDrawCase cases[] = {
        {"bitmap file", quoted(fixture("split.bmp")), "0", "0, 10, 10, 40, 30",
         {{11, 11, kRed, true}, {29, 39, kRed, true}, {30, 11, kBlue, true}, {49, 39, kBlue, true},
          {50, 20, kWhite, true}, {20, 40, kWhite, true}}},
        {"bitmap file, part of it", quoted(fixture("split.bmp")), "0", "0, 10, 10, 25, 30",
         {{29, 20, kRed, true}, {34, 20, kBlue, true}, {35, 20, kWhite, true}}},
        {"bitmap file, inverted copy", quoted(fixture("split.bmp")), "0", "0, 10, 10, 40, 30, 0x330008",
         {{11, 11, RGB(0, 255, 255), true}, {40, 11, RGB(255, 255, 0), true}}},
        {"bitmap resource by name", quoted("SPLIT"), "0", "0, 10, 10, 40, 30", {{11, 11, kRed, true}, {40, 11, kBlue, true}}},
        {"bitmap resource by number", "201", "0", "0, 10, 10, 40, 30", {{11, 11, kRed, true}, {40, 11, kBlue, true}}},
        {"bitmap resource, colours mapped", "201", "0x1000", "0, 10, 10, 40, 30", {{11, 11, kRed, true}}},
        {"run-length bitmap file", quoted(fixture("rle.bmp")), "0", "0, 10, 10, 40, 24",
         {{11, 11, kMagenta, true}, {49, 33, kMagenta, true}, {50, 33, kWhite, true}}},
        {"bitmap with the long header", quoted(fixture("long_header.bmp")), "0", "0, 10, 10, 20, 10",
         {{11, 11, kGreen, true}, {29, 19, kGreen, true}}},
        {"icon file at its own size", quoted(fixture("icon.ico")), "1", "1, 100, 100",
         {{101, 101, kGreen, true}, {131, 131, kGreen, true}, {133, 133, kWhite, true}}},
        {"icon resource", quoted("GREEN"), "1", "1, 100, 100", {{101, 101, kGreen, true}, {131, 131, kGreen, true}}},
        {"metafile stretched to 100 x 50", quoted(scratch + "\\red.emf"), "3", "3, 200, 200, 100, 50",
         {{202, 202, kRed, true}, {297, 247, kRed, true}, {303, 225, kWhite, true}, {250, 253, kWhite, true}}},
        {"metafile stretched to 200 x 100", quoted(scratch + "\\red.emf"), "3", "3, 200, 200, 200, 100",
         {{395, 295, kRed, true}, {405, 250, kWhite, true}}},
        {"JPEG picture at its own size", quoted(fixture("photo.jpg")), "4", "4, 10, 100",
         {{12, 102, kPhotoBlue, false}, {72, 146, kPhotoBlue, false}, {76, 120, kWhite, true}, {40, 150, kWhite, true}}},
        {"JPEG picture stretched", quoted(fixture("photo.jpg")), "4", "4, 10, 100, 128, 96",
         {{135, 193, kPhotoBlue, false}, {140, 120, kWhite, true}}},
        {"JPEG picture resource", quoted("PHOTO"), "4", "4, 10, 100", {{40, 120, kPhotoBlue, false}}},
        {"GIF picture", quoted(fixture("picture.gif")), "4", "4, 300, 10, 50, 40",
         {{301, 11, kGifRed, true}, {348, 48, kGifRed, true}, {352, 30, kWhite, true}}},
        {"PNG picture", quoted(fixture("picture.png")), "4", "4, 300, 100", {{301, 101, kPngGreen, true}, {328, 118, kPngGreen, true}}},
        {"bitmap file as a picture", quoted(fixture("split.bmp")), "4", "4, 300, 200, 40, 30",
         {{301, 201, kRed, true}, {338, 228, kBlue, true}}},
        {"icon file as a picture", quoted(fixture("icon.ico")), "4", "4, 400, 200, 32, 32", {{410, 210, kGreen, true}}},
    };
    for (const LoadDrawCase& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        ASSERT_NE(load(c.source, c.type), 0);
        ASSERT_EQ(statement("DRAWIMAGE w, h, " + c.draw), 0);
        for (const PixelCheck& p : c.pixels) {
            const COLORREF got = at(p.x, p.y);
            EXPECT_TRUE(p.exact ? got == p.colour : closeTo(got, p.colour))
                << "at " << p.x << "," << p.y << ": 0x" << std::hex << got << ", not 0x" << p.colour;
        }
        const std::string type = c.draw.substr(0, 1);
        EXPECT_EQ(statement("FREEIMAGE h, " + type), 0);
    }
}

TEST_F(Images, SizesOfBitmapsAndNothingElse) {
    for (auto [source, width, height] : {std::tuple{quoted(fixture("split.bmp")), 40, 30},
                                         std::tuple{quoted(fixture("rle.bmp")), 40, 24}, std::tuple{std::string("201"), 40, 30}}) {
        ASSERT_NE(load(source, "0"), 0) << source;
        ASSERT_EQ(statement("GETBITMAPSIZE h, bw, bh"), 0);
        EXPECT_EQ(intOf("bw"), width) << source;
        EXPECT_EQ(intOf("bh"), height) << source;
    }
    // A system bitmap (the close box's picture) has a size of its own.
    ASSERT_NE(load("32754", "0x100"), 0);
    ASSERT_EQ(statement("GETBITMAPSIZE h, bw, bh"), 0);
    EXPECT_GT(intOf("bw"), 0);
    ASSERT_EQ(statement("FREEIMAGE h, 0"), 0);

    ASSERT_NE(load(quoted(fixture("photo.jpg")), "4"), 0);
    EXPECT_EQ(statement("GETBITMAPSIZE h, bw, bh"), 60) << "a picture is no bitmap";
    ASSERT_NE(load(quoted(fixture("icon.ico")), "1"), 0);
    EXPECT_EQ(statement("GETBITMAPSIZE h, bw, bh"), 60) << "an icon is no bitmap";
    EXPECT_EQ(statement("GETBITMAPSIZE 0, bw, bh"), 61);
    EXPECT_EQ(statement("GETBITMAPSIZE 12345, bw, bh"), 60);
}

TEST_F(Images, CursorsAndSystemImages) {
    // A cursor file loads and a window takes it; a cursor is never drawn.
    ASSERT_NE(load(quoted(fixture("cursor.cur")), "2"), 0);
    EXPECT_EQ(statement("SETCURSOR w, 2, h"), 0);
    EXPECT_EQ(window("w")->cursor, reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(intOf("h"))));
    ICONINFO info{};
    ASSERT_TRUE(::GetIconInfo(window("w")->cursor, &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 5u);
    EXPECT_EQ(info.yHotspot, 7u);
    if (info.hbmColor) ::DeleteObject(info.hbmColor);
    if (info.hbmMask) ::DeleteObject(info.hbmMask);
    EXPECT_EQ(statement("DRAWIMAGE w, h, 2, 0, 0"), 7);
    EXPECT_EQ(statement("SETCURSOR w, 1"), 0);
    EXPECT_EQ(statement("FREEIMAGE h, 2"), 0);
    ASSERT_NE(load(quoted("YELLOW"), "2"), 0) << "cursor resource";
    EXPECT_EQ(statement("FREEIMAGE h, 2"), 0);

    // The system's arrow cursor is the shared one, at the default size: loading it twice gives
    // the same handle, and freeing it leaves it to the system.
    const std::int32_t arrow = load("32512", "0x102");
    ASSERT_NE(arrow, 0);
    EXPECT_EQ(load("32512", "0x102"), arrow);
    EXPECT_EQ(reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(arrow)), ::LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_EQ(statement("FREEIMAGE h, 2"), 0);
    EXPECT_EQ(statement("FREEIMAGE h, 2"), 0);
    ICONINFO still{};
    EXPECT_TRUE(::GetIconInfo(::LoadCursorA(nullptr, IDC_ARROW), &still)) << "the shared cursor stays alive";
    if (still.hbmColor) ::DeleteObject(still.hbmColor);
    if (still.hbmMask) ::DeleteObject(still.hbmMask);
    // A system icon (the application icon), drawn at the default icon size.
    ASSERT_NE(load("32512", "0x101"), 0);
    clear();
    EXPECT_EQ(statement("DRAWIMAGE w, h, 1, 10, 10"), 0);
    int drawn = 0;
    for (int y = 10; y < 10 + ::GetSystemMetrics(SM_CYICON); ++y)
        for (int x = 10; x < 10 + ::GetSystemMetrics(SM_CXICON); ++x) drawn += at(x, y) != kWhite;
    EXPECT_GT(drawn, 0);
    EXPECT_EQ(statement("FREEIMAGE h, 1"), 0);
    // Metafiles and pictures have no system set: nothing to load, and no file is opened.
    EXPECT_EQ(load("5", "0x103"), 0);
    EXPECT_EQ(load("5", "0x104"), 0);
    EXPECT_EQ(load("5", "3"), 0) << "a metafile comes from a file only";
}

TEST_F(Images, FilesAndResourcesThatAreMissingDamagedOrCutGiveZero) {
    for (auto [source, type] : std::initializer_list<std::pair<std::string, const char*>>{
             {quoted(fixture("missing.bmp")), "0"},
             {quoted(fixture("photo.jpg")), "0"},       // a JPEG is no bitmap file
             {quoted(fixture("split.bmp")), "1"},       // nor is a bitmap an icon
             {quoted(fixture("split.bmp")), "3"},       // nor a metafile
             {quoted(fixture("cursor.cur")), "4"},      // the picture loader takes no cursors
             {quoted("NOSUCHNAME"), "0"},
             {"999", "1"},
             {quoted("CUTROWS"), "0"},                  // a bitmap resource cut in its rows
             {quoted("CUTPHOTO"), "4"},                 // a picture resource cut in its scan
             {quoted("NOIMAGE"), "1"},                  // an icon group whose image is missing
             {quoted(""), "0"},
             {"0", "0"},
         }) {
        EXPECT_EQ(load(source, type), 0) << source << " as " << type;
    }
}

TEST_F(Images, EveryFixtureCutShortOrWithItsHeaderDamagedIsRefused) {
    // Each kind with the header bytes whose damage it must notice: signatures, sizes, offsets,
    // counts. (A bitmap file's own size field is not among them: loaders ignore it, and so do the
    // checks.)
    struct FileKind {
        std::string path;
        const char* type;
        std::vector<std::size_t> headerBytes;
    };
    const FileKind kinds[] = {
        {fixture("split.bmp"), "0", {0, 10, 14, 28}},   {fixture("rle.bmp"), "0", {0, 11, 14, 30, 34}},
        {fixture("icon.ico"), "1", {2, 4, 14, 18}},     {fixture("cursor.cur"), "2", {2, 4, 14, 18}},
        {scratch + "\\red.emf", "3", {0, 4, 40, 48}},   {fixture("photo.jpg"), "4", {0, 1, 4}},
        {fixture("picture.gif"), "4", {0, 3}},          {fixture("picture.png"), "4", {0, 8, 12}},
        {fixture("split.bmp"), "4", {0, 10, 14, 28}},
    };
    const std::string cut = scratch + "\\cut.img", flipped = scratch + "\\flipped.img";
    for (const FileKind& kind : kinds) {
        const std::vector<char> bytes = readBytes(kind.path);
        ASSERT_GT(bytes.size(), 40u) << kind.path;
        // Cut at the header's end, in the middle, one byte short, and at a few places between.
        for (std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{13}, std::size_t{30}, bytes.size() / 3,
                                   bytes.size() / 2, bytes.size() - 4, bytes.size() - 1}) {
            writeBytes(cut, std::vector<char>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length)));
            EXPECT_EQ(load(quoted(cut), kind.type), 0) << kind.path << " cut to " << length;
        }
        for (std::size_t at : kind.headerBytes) {
            std::vector<char> damaged = bytes;
            damaged[at] = static_cast<char>(~damaged[at]);
            writeBytes(flipped, damaged);
            EXPECT_EQ(load(quoted(flipped), kind.type), 0) << kind.path << " with byte " << at << " flipped";
        }
    }
    // The undamaged copies load (the refusals above are the damage's doing).
    writeBytes(cut, readBytes(fixture("split.bmp")));
    EXPECT_NE(load(quoted(cut), "0"), 0);
}

TEST_F(Images, NumbersThatAreNoImageAreNeverUsed) {
    clear();
    ASSERT_NE(load(quoted(fixture("split.bmp")), "0"), 0);
    ASSERT_EQ(statement("g = h"), 0);
    // Freed with another type: nothing is freed; it still draws.
    EXPECT_EQ(statement("FREEIMAGE g, 1"), 0);
    EXPECT_EQ(statement("FREEIMAGE g, 4"), 0);
    EXPECT_EQ(statement("DRAWIMAGE w, g, 0, 10, 10, 40, 30"), 0);
    EXPECT_EQ(at(11, 11), kRed);
    // Drawn as another type: nothing drawn.
    clear();
    EXPECT_EQ(statement("DRAWIMAGE w, g, 1, 10, 10"), 0);
    EXPECT_EQ(statement("DRAWIMAGE w, g, 4, 10, 10"), 0);
    EXPECT_EQ(at(11, 11), kWhite);
    // Freed twice, drawn once freed: no error, nothing drawn, nothing freed again.
    EXPECT_EQ(statement("FREEIMAGE g, 0"), 0);
    EXPECT_EQ(::GetObjectType(reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(intOf("g")))), 0u);
    EXPECT_EQ(statement("FREEIMAGE g, 0"), 0);
    EXPECT_EQ(statement("DRAWIMAGE w, g, 0, 10, 10, 40, 30"), 0);
    EXPECT_EQ(at(11, 11), kWhite);
    // A picture freed is no object any more: drawing or freeing it again uses nothing.
    ASSERT_NE(load(quoted(fixture("photo.jpg")), "4"), 0);
    EXPECT_EQ(statement("FREEIMAGE h, 4"), 0);
    EXPECT_EQ(statement("DRAWIMAGE w, h, 4, 10, 100"), 0);
    EXPECT_EQ(statement("FREEIMAGE h, 4"), 0);
    // Numbers that never were images, and 0.
    for (const char* number : {"0", "1", "12345", "-1", "0x7FFFFFFF"})
        for (const char* type : {"0", "1", "3", "4"}) {
            const std::string extra = std::string(type) == "0" || std::string(type) == "3" ? ", 10, 10" : "";
            EXPECT_EQ(statement(std::string("DRAWIMAGE w, ") + number + ", " + type + ", 10, 10" + extra), 0) << number;
            EXPECT_EQ(statement(std::string("FREEIMAGE ") + number + ", " + type), 0) << number;
        }
    EXPECT_EQ(at(11, 11), kWhite);
    // A window that holds a drawing scope's worth of a freed bitmap stays sound.
    EXPECT_EQ(statement("LINE w, 0, 0, 5, 0, 0xFF"), 0);
}

TEST_F(Images, ImagesLeftAtTheEndOfTheRunAreFreed) {
    ASSERT_NE(load(quoted(fixture("split.bmp")), "0"), 0);
    const HGDIOBJ bitmap = reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(intOf("h")));
    ASSERT_NE(load(quoted(scratch + "\\red.emf"), "3"), 0);
    const HGDIOBJ metafile = reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(intOf("h")));
    ASSERT_NE(load(quoted(fixture("icon.ico")), "1"), 0);
    const HICON icon = reinterpret_cast<HICON>(static_cast<std::uintptr_t>(intOf("h")));
    ASSERT_NE(load(quoted(fixture("photo.jpg")), "4"), 0);
    EXPECT_EQ(::GetObjectType(bitmap), static_cast<DWORD>(OBJ_BITMAP));
    EXPECT_EQ(::GetObjectType(metafile), static_cast<DWORD>(OBJ_ENHMETAFILE));
    k.releaseProgram();
    EXPECT_EQ(::GetObjectType(bitmap), 0u);
    EXPECT_EQ(::GetObjectType(metafile), 0u);
    ICONINFO info{};
    EXPECT_FALSE(::GetIconInfo(icon, &info));
    EXPECT_EQ(k.images, nullptr);
}

TEST_F(Images, AThousandLoadDrawFreeCyclesLeaveTheHandleCountsWhereTheyWere) {
    const std::string bitmap = quoted(fixture("split.bmp")), icon = quoted(fixture("icon.ico")),
                      metafile = quoted(scratch + "\\red.emf"), picture = quoted(fixture("photo.jpg"));
    auto cycle = [&] {
        ASSERT_NE(load(bitmap, "0"), 0);
        ASSERT_EQ(statement("DRAWIMAGE w, h, 0, 10, 10, 40, 30"), 0);
        ASSERT_EQ(statement("FREEIMAGE h, 0"), 0);
        ASSERT_NE(load(icon, "1"), 0);
        ASSERT_EQ(statement("DRAWIMAGE w, h, 1, 60, 10"), 0);
        ASSERT_EQ(statement("FREEIMAGE h, 1"), 0);
        ASSERT_NE(load(metafile, "3"), 0);
        ASSERT_EQ(statement("DRAWIMAGE w, h, 3, 100, 10, 50, 25"), 0);
        ASSERT_EQ(statement("FREEIMAGE h, 3"), 0);
        ASSERT_NE(load(picture, "4"), 0);
        ASSERT_EQ(statement("DRAWIMAGE w, h, 4, 160, 10"), 0);
        ASSERT_EQ(statement("FREEIMAGE h, 4"), 0);
    };
    const HandleCounts growth = handleGrowth(cycle, 1, 1000);
    EXPECT_LE(growth.gdi, 20);
    EXPECT_LE(growth.user, 20);
}

struct ErrorCase {
    const char* line;
    int error;
};

TEST_F(Images, EveryErrorOfTheImageStatements) {
    ASSERT_NE(load(quoted(fixture("split.bmp")), "0"), 0);
    const ErrorCase cases[] = {
        {"h = LOADIMAGE(\"a.bmp\")", 56},
        {"h = LOADIMAGE(\"a.bmp\", 0, 0)", 56},
        {"h = LOADIMAGE(\"a.bmp\", 5)", 7},
        {"h = LOADIMAGE(\"a.bmp\", 0x105)", 7},
        {"h = LOADIMAGE(\"a.bmp\", 0x200)", 7},
        {"h = LOADIMAGE(\"a.bmp\", -1)", 7},
        {"h = LOADIMAGE(\"a.bmp\", \"x\")", 19},
        {"DRAWIMAGE w, h, 0, 0", 56},
        {"DRAWIMAGE w, h, 0, 0, 0, 1, 1, 0, 0", 56},
        {"DRAWIMAGE empty, h, 0, 0, 0, 40, 30", 25},
        {"DRAWIMAGE 12345, h, 0, 0, 0, 40, 30", 25},
        {"DRAWIMAGE w, h, 2, 0, 0", 7},
        {"DRAWIMAGE w, h, 5, 0, 0", 7},
        {"DRAWIMAGE w, h, -1, 0, 0", 7},
        {"DRAWIMAGE w, h, 0, 0, 0", 1},
        {"DRAWIMAGE w, h, 0, 0, 0, 40", 1},
        {"DRAWIMAGE w, h, 3, 0, 0", 1},
        {"DRAWIMAGE w, h, 3, 0, 0, 10, 10, 0", 1},
        {"DRAWIMAGE w, h, 4, 0, 0, 10", 1},
        {"DRAWIMAGE w, h, 4, 0, 0, 10, 10, 0", 1},
        {"FREEIMAGE h", 56},
        {"FREEIMAGE h, 5", 7},
        {"GETBITMAPSIZE h, bw", 56},
        {"GETBITMAPSIZE h, 5, bh", 14},
    };
    for (const ErrorCase& c : cases) EXPECT_EQ(statement(c.line), c.error) << c.line;
    // Nothing above freed the bitmap: it still has its size.
    EXPECT_EQ(statement("GETBITMAPSIZE h, bw, bh"), 0);
    EXPECT_EQ(intOf("bw"), 40);
}

}  // namespace
}  // namespace kestrun::test
