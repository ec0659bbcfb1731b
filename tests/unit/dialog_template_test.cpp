// The dialog template builder: the bytes the dialog manager reads, field by field, and the
// limits of every length a program can reach.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dialog_template.h"

namespace {

using kestrun::dialogs::CDlgTempl;
using kestrun::dialogs::kMaxCreationBytes;
using kestrun::dialogs::kMaxTemplateItems;
using kestrun::dialogs::kMaxTemplateText;
using kestrun::dialogs::kTemplateSetFont;

// Reads a built block the way the dialog manager does.
class Reader {
public:
    // Reader only borrows the built block; it reads forward from a cursor that starts at 0 and
    // never writes.
    Reader(const std::uint8_t* block, std::size_t size) : block_(block), size_(size) {}
    std::uint16_t u16() {
        // A read that would overrun the block fails the test and then returns 0, so a text() loop
        // stops there instead of reading past the end.
        EXPECT_LE(at_ + 2, size_) << "read past the block";
        if (at_ + 2 > size_) return 0;
        // Words are stored little-endian: the bytes 0x80, 0x00 give 0x0080.
        const std::uint16_t v = static_cast<std::uint16_t>(block_[at_] | block_[at_ + 1] << 8);
        at_ += 2;
        return v;
    }
    std::uint32_t u32() {
        // The low word is read into its own variable first because the two operands of | are
        // unsequenced. Two u16() calls in one expression could run in either order and swap the
        // halves.
        const std::uint32_t low = u16();
        return low | static_cast<std::uint32_t>(u16()) << 16;
    }
    // The same 16 bits are read as signed, so 0xFFFD gives -3; coordinates are written this way.
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    // A zero-terminated 16-bit text, as 8-bit characters (all of them are below 256 here).
    std::string text() {
        std::string s;
        // Each 16-bit unit is narrowed to a char. A zero unit, or the 0 returned on an overrun,
        // ends the text.
        for (std::uint16_t c = u16(); c != 0; c = u16()) s.push_back(static_cast<char>(c));
        return s;
    }
    std::size_t offset() const { return at_; }
    // seek does not check the offset; the next read does.
    void seek(std::size_t offset) { at_ = offset; }

private:
    const std::uint8_t* block_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Holds the expected fields of one item, in the order they are read back from the block.
struct ItemFields {
    std::uint32_t style, exStyle;
    std::int16_t x, y, cx, cy;
    std::uint16_t id;
    const char* className;
    const char* title;
};

TEST(DialogTemplate, ThreeItemsOfDifferentClassesLaidOutFieldByField) {
    CDlgTempl t;
    t.setHeader(0x80C80080u, 0x100, 10, 20, 200, 120);
    ASSERT_TRUE(t.setTitle("Form"));
    ASSERT_TRUE(t.setFont(8, "MS Sans Serif"));
    const ItemFields items[] = {
        {0x50000000u, 0, 4, 5, 60, 14, 2025, "BUTTON", "OK"},
        {0x50800000u, 0x200, 4, 24, 100, 12, 2026, "EDIT", ""},
        {0x50800143u, 0, -3, 40, 100, 50, 2027, "LISTBOX", "abc"},
    };
    const std::uint8_t creation[] = {0xAA, 0xBB, 0xCC};
    for (int i = 0; i < 3; ++i) {
        const ItemFields& f = items[i];
        // Only the third item (i == 2) gets the three creation bytes; the other two pass a count
        // of 0 and no data.
        ASSERT_TRUE(t.addItem(f.x, f.y, f.cx, f.cy, f.id, f.style, f.className, f.title, i == 2 ? 3 : 0,
                              i == 2 ? creation : nullptr, f.exStyle));
    }
    std::size_t size = 0;
    const std::uint8_t* block = t.build(&size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 4, 0u);

    // Header: 18 bytes, menu (2), class (2), title "Form" (10), point size (2), face (28) = 62 -> 64.
    Reader r(block, size);
    // kTemplateSetFont is not in the style passed to setHeader; it appears because setFont gave a
    // face.
    EXPECT_EQ(r.u32(), 0x80C80080u | kTemplateSetFont);
    EXPECT_EQ(r.u32(), 0x100u);
    EXPECT_EQ(r.u16(), 3);
    EXPECT_EQ(r.i16(), 10);
    EXPECT_EQ(r.i16(), 20);
    EXPECT_EQ(r.i16(), 200);
    EXPECT_EQ(r.i16(), 120);
    EXPECT_EQ(r.text(), "");  // no menu
    EXPECT_EQ(r.text(), "");  // the standard dialog class
    EXPECT_EQ(r.text(), "Form");
    EXPECT_EQ(r.u16(), 8);
    EXPECT_EQ(r.text(), "MS Sans Serif");
    // 18 fixed bytes, menu 2, class 2, "Form" plus its terminator 10, point size 2, and 14 units
    // of face 28, for 62 bytes.
    EXPECT_EQ(r.offset(), 62u);
    // headerSize rounds 62 up to the next multiple of 4.
    EXPECT_EQ(t.headerSize(), 64u);

    // Items: BUTTON/"OK" 18+14+6+2 = 40; EDIT/"" 18+10+2+2 = 32; LISTBOX/"abc" + 3 bytes
    // 18+16+8+2+3 = 47 -> 48.
    const std::size_t starts[] = {64, 104, 136};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(items[i].className);
        const ItemFields& f = items[i];
        r.seek(starts[i]);
        EXPECT_EQ(r.u32(), f.style);
        EXPECT_EQ(r.u32(), f.exStyle);
        EXPECT_EQ(r.i16(), f.x);
        EXPECT_EQ(r.i16(), f.y);
        EXPECT_EQ(r.i16(), f.cx);
        EXPECT_EQ(r.i16(), f.cy);
        EXPECT_EQ(r.u16(), f.id);
        EXPECT_EQ(r.text(), f.className);
        EXPECT_EQ(r.text(), f.title);
        // The creation byte count follows the title, and the bytes themselves follow the count
        // directly.
        const std::uint16_t count = r.u16();
        if (i == 2) {
            ASSERT_EQ(count, 3);
            EXPECT_EQ(block[r.offset()], 0xAA);
            EXPECT_EQ(block[r.offset() + 2], 0xCC);
            // The last creation byte ends the item at 136 + 47 = 183, so one padding byte brings
            // the block to 184.
            EXPECT_EQ(r.offset() + 3, starts[i] + 47);
        } else {
            EXPECT_EQ(count, 0);
        }
    }
    EXPECT_EQ(size, 184u);
    EXPECT_EQ(t.totalSize(), 184u);
    // The padding between the header part and the first item, and after the last one, is zero.
    EXPECT_EQ(block[62], 0);
    EXPECT_EQ(block[63], 0);
    EXPECT_EQ(block[183], 0);
}

TEST(DialogTemplate, SizesOfTheEmptyTemplateAndOfOneButton) {
    CDlgTempl t;
    t.setHeader(0, 0, 0, 0, 10, 10);
    // An empty template has only the fixed 18 bytes plus one zero unit each for menu, class and
    // title.
    EXPECT_EQ(t.totalSize(), 24u);  // 18 + 3 empty texts = 24
    ASSERT_TRUE(t.setFont(8, "MS Sans Serif"));
    EXPECT_EQ(t.totalSize(), 56u);  // + 2 + 28 = 54 -> 56
    ASSERT_TRUE(t.addItem(0, 0, 1, 1, 7, 0, "BUTTON", "OK", 0, nullptr, 0));
    ASSERT_TRUE(t.addItem(0, 0, 1, 1, 8, 0, "BUTTON", "OK", 0, nullptr, 0));
    // Two identical BUTTON/"OK" items, each 40 bytes and already a multiple of 4.
    EXPECT_EQ(t.totalSize(), 56u + 40u + 40u);
}

TEST(DialogTemplate, FontBitFollowsTheFace) {
    CDlgTempl t;
    t.setHeader(kTemplateSetFont | 0x80, 0, 0, 0, 1, 1);
    // The font bit in the header style is derived from whether a face is set, not taken from the
    // argument.
    EXPECT_EQ(t.style(), 0x80u) << "no face, no font bit";
    ASSERT_TRUE(t.setFont(9, "Face"));
    EXPECT_EQ(t.style(), 0x80u | kTemplateSetFont);
    t.setHeader(0x80, 0, 0, 0, 1, 1);
    EXPECT_EQ(t.style(), 0x80u | kTemplateSetFont) << "a new header keeps the font";
    // A null face clears the font: the bit, the point size and the 30 face bytes all go.
    ASSERT_TRUE(t.setFont(9, static_cast<const char*>(nullptr)));
    EXPECT_EQ(t.style(), 0x80u);
    EXPECT_EQ(t.pointSize(), 0);
    EXPECT_EQ(t.totalSize(), 24u);
}

TEST(DialogTemplate, BuildHoldsOneBlockUntilReleased) {
    CDlgTempl t;
    // An empty template still builds; the block stays held until release(), and build returns null
    // meanwhile.
    ASSERT_NE(t.build(), nullptr);
    EXPECT_EQ(t.build(), nullptr) << "a second build while the first block is held";
    t.release();
    EXPECT_NE(t.build(), nullptr);
    t.release();
    t.release();  // releasing twice is harmless
}

TEST(DialogTemplate, FindItemByIdAndByIndex) {
    CDlgTempl t;
    ASSERT_TRUE(t.addItem(0, 0, 1, 1, 2025, 0, "BUTTON", "a", 0, nullptr, 0));
    ASSERT_TRUE(t.addItem(0, 0, 1, 1, 0xFFFF, 0, "EDIT", "b", 0, nullptr, 0));
    ASSERT_NE(t.findItem(2025, false), nullptr);
    EXPECT_EQ(t.findItem(2025, false)->className[0], 'B');
    // 2025 + 65536 keeps the same low 16 bits, so both find the first item.
    EXPECT_EQ(t.findItem(2025 + 65536, false), t.findItem(2025, false)) << "ids compare as 16 bits";
    EXPECT_EQ(t.findItem(-1, false), nullptr) << "-1 is never an id, though 0xFFFF is held";
    EXPECT_EQ(t.findItem(9, false), nullptr);
    // With the second argument true the number is an index: 1 is the EDIT item titled "b".
    EXPECT_EQ(t.findItem(1, true)->title[0], 'b');
    EXPECT_EQ(t.findItem(2, true), nullptr);
    EXPECT_EQ(t.findItem(-1, true), nullptr);
}

TEST(DialogTemplate, CoordinatesBeyondSixteenBitsAreHeldAtTheEnds) {
    CDlgTempl t;
    // -40000 clamps to -32768, 40000 and 70000 clamp to 32767, and -5 passes unchanged.
    t.setHeader(0, 0, -40000, 40000, 70000, -5);
    ASSERT_TRUE(t.addItem(100000, -100000, 32767, -32768, 1, 0, "STATIC", "", 0, nullptr, 0));
    std::size_t size = 0;
    const std::uint8_t* block = t.build(&size);
    ASSERT_NE(block, nullptr);
    Reader r(block, size);
    // Offset 10 is the header x, after the 4-byte style, the 4-byte extended style and the 2-byte
    // count.
    r.seek(10);
    EXPECT_EQ(r.i16(), -32768);
    EXPECT_EQ(r.i16(), 32767);
    EXPECT_EQ(r.i16(), 32767);
    EXPECT_EQ(r.i16(), -5);
    // Inside an item, x follows the style and the extended style at offset 8.
    r.seek(t.headerSize() + 8);
    EXPECT_EQ(r.i16(), 32767);
    EXPECT_EQ(r.i16(), -32768);
    EXPECT_EQ(r.i16(), 32767);
    EXPECT_EQ(r.i16(), -32768);
}

TEST(DialogTemplate, TextsAtAndPastTheirLimit) {
    const std::string atLimit(kMaxTemplateText, 'x');
    const std::string pastLimit(kMaxTemplateText + 1, 'x');
    CDlgTempl t;
    ASSERT_TRUE(t.setTitle("kept"));
    // A refused title leaves the earlier one in place, as the size check below shows.
    EXPECT_FALSE(t.setTitle(pastLimit.c_str()));
    EXPECT_FALSE(t.setFont(8, pastLimit.c_str()));
    EXPECT_FALSE(t.hasFont());
    EXPECT_EQ(t.totalSize(), 32u) << "the old title stays";  // 18 + 2 + 2 + 10
    EXPECT_FALSE(t.addItem(0, 0, 1, 1, 1, 0, pastLimit.c_str(), "", 0, nullptr, 0));
    EXPECT_FALSE(t.addItem(0, 0, 1, 1, 1, 0, "BUTTON", pastLimit.c_str(), 0, nullptr, 0));
    EXPECT_EQ(t.itemCount(), 0);

    ASSERT_TRUE(t.setTitle(atLimit.c_str()));
    ASSERT_TRUE(t.addItem(0, 0, 1, 1, 1, 0, "STATIC", atLimit.c_str(), 0, nullptr, 0));
    std::size_t size = 0;
    const std::uint8_t* block = t.build(&size);
    ASSERT_NE(block, nullptr);
    // The item is 18 fixed bytes, "STATIC" 14, the title and its terminator, and the count 2.
    // Adding 3 and masking with ~3 rounds that up to a multiple of 4.
    EXPECT_EQ(size, t.headerSize() + ((18 + 14 + (kMaxTemplateText + 1) * 2 + 2 + 3) & ~3u));
    // The 8-bit form stops at its length: a text with no terminator in reach is read no further.
    const char unterminated[4] = {'a', 'b', 'c', 'd'};
    t.release();
    // The explicit length 2 reads only "ab", so the title takes 3 units, 6 bytes.
    ASSERT_TRUE(t.setTitle(unterminated, 2));
    EXPECT_EQ(t.headerSize(), 28u);  // 18 + 2 + 2 + 6
}

TEST(DialogTemplate, CreationDataAtAndPastItsLimit) {
    std::vector<std::uint8_t> data(kMaxCreationBytes + 1, 0x5A);
    CDlgTempl t;
    EXPECT_FALSE(t.addItem(0, 0, 1, 1, 1, 0, "BUTTON", "", kMaxCreationBytes + 1, data.data(), 0));
    // A nonzero count with null data is refused, like a count over the limit.
    EXPECT_FALSE(t.addItem(0, 0, 1, 1, 1, 0, "BUTTON", "", 4, nullptr, 0)) << "a count without data";
    ASSERT_TRUE(t.addItem(0, 0, 1, 1, 1, 0, "BUTTON", "", kMaxCreationBytes, data.data(), 0));
    std::size_t size = 0;
    const std::uint8_t* block = t.build(&size);
    ASSERT_NE(block, nullptr);
    Reader r(block, size);
    // The count sits after the 24-byte header, the 18 fixed bytes, "BUTTON" (14) and the empty
    // title (2): offset 58. The data starts at 60.
    r.seek(24 + 18 + 14 + 2);
    EXPECT_EQ(r.u16(), kMaxCreationBytes);
    // The data runs to offset 65595 (its last byte 0x5A); the block is rounded up to 65596.
    EXPECT_EQ(size, 65596u);
    EXPECT_EQ(block[65594], 0x5A);
    // block[65594] is the last data byte and 65595 is the padding that rounds the block to 65596.
    EXPECT_EQ(block[65595], 0);
}

TEST(DialogTemplate, ItemCountAtAndPastItsLimit) {
    CDlgTempl t;
    for (std::size_t i = 0; i < kMaxTemplateItems; ++i)
        ASSERT_TRUE(t.addItem(0, 0, 1, 1, static_cast<std::uint16_t>(i), 0, "", "", 0, nullptr, 0));
    EXPECT_EQ(t.itemCount(), 0xFFFF);
    EXPECT_FALSE(t.addItem(0, 0, 1, 1, 1, 0, "", "", 0, nullptr, 0)) << "the 16-bit count would wrap";
    EXPECT_EQ(t.itemCount(), 0xFFFF);
    std::size_t size = 0;
    ASSERT_NE(t.build(&size), nullptr);
    // The 24-byte empty header plus 0xFFFF items of 24 bytes each.
    EXPECT_EQ(size, 24u + 0xFFFFu * 24u);
}

TEST(DialogTemplate, BlockPastTheSizeLimitIsRefused) {
    // 300 items with the longest texts come to about 78 MB: refused, not wrapped or truncated.
    const std::string longest(kMaxTemplateText, 'y');
    CDlgTempl t;
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(t.addItem(0, 0, 1, 1, 1, 0, longest.c_str(), longest.c_str(), 0, nullptr, 0));
    // totalSize reports the true sum past the limit, and build refuses instead of producing a
    // block; isBuilt stays false.
    EXPECT_GT(t.totalSize(), kestrun::dialogs::kMaxTemplateBytes);
    EXPECT_EQ(t.build(), nullptr);
    EXPECT_FALSE(t.isBuilt());
}

}  // namespace
