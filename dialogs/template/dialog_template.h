// CDlgTempl: an in-memory dialog template, the layout the platform's dialog manager reads from a
// resource: an 18-byte header (style, extended style, item count, x, y, cx, cy), the menu, class
// and title texts, the font when one is set, then one record a control, each on a 4-byte
// boundary (18-byte header: style, extended style, x, y, cx, cy, id; class name; title; creation
// data count and bytes). Texts are 16-bit characters with a 16-bit terminator; all integers are
// little-endian; positions and sizes are dialog units.
//
// The builder keeps every piece apart and writes the whole block only when asked (build), into a
// block of exactly the computed size that it holds until release. It needs no platform header.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kestrun::dialogs {

// Style bit that says the template carries a font (DS_SETFONT).
constexpr std::uint32_t kTemplateSetFont = 0x40;

// Limits a template never passes. Counts beyond them would wrap the 16-bit fields of the layout;
// texts and whole blocks beyond them are refused rather than handed to the dialog manager.
constexpr std::size_t kMaxTemplateItems = 0xFFFF;         // the header's 16-bit item count
constexpr std::size_t kMaxCreationBytes = 0xFFFF;         // an item's 16-bit creation-data count
constexpr std::size_t kMaxTemplateText = 0xFFFF;          // characters of one text, terminator apart
constexpr std::size_t kMaxTemplateBytes = 16u << 20;      // a whole built block

// A text in 16-bit characters, terminator included.
using WideText = std::vector<std::uint16_t>;

// One control of the template.
struct DialogItemTemplate {
    std::uint32_t style = 0;
    std::uint32_t extendedStyle = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::uint16_t id = 0;
    WideText className{0};
    WideText title{0};
    std::vector<std::uint8_t> creationData;

    // Bytes of the record in the block: header, texts, count word and data, rounded up to 4.
    std::size_t recordSize() const;
};

class CDlgTempl {
public:
    CDlgTempl();

    // The six header fields (the item count stays as it is). Coordinates beyond the 16-bit range
    // of the layout are held at its ends.
    void setHeader(std::uint32_t style, std::uint32_t extendedStyle, std::int32_t x, std::int32_t y, std::int32_t cx,
                   std::int32_t cy);
    // The menu, window-class and title texts, 8-bit (each byte one character of the same value,
    // up to the first zero byte or length) or 16-bit (up to the first zero). Null gives the empty
    // text. False, with the old text kept, when the text is longer than kMaxTemplateText.
    bool setMenuName(const std::uint16_t* text);
    bool setClassName(const std::uint16_t* text);
    bool setTitle(const std::uint16_t* text);
    bool setTitle(const char* text, std::size_t length);
    bool setTitle(const char* text);
    // Drops any font, then with a face sets it with pointSize and DS_SETFONT. False, without a
    // font, when the face is longer than kMaxTemplateText.
    bool setFont(std::uint16_t pointSize, const char* face);
    bool setFont(std::uint16_t pointSize, const std::uint16_t* face);

    // Appends one control (class name and title in 8-bit form, null meaning empty; creationBytes
    // bytes of creationData). False, adding nothing, when the template already holds
    // kMaxTemplateItems items, a text is longer than kMaxTemplateText, the creation data is longer
    // than kMaxCreationBytes, or memory runs out.
    bool addItem(std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy, std::uint16_t id,
                 std::uint32_t style, const char* className, const char* title, std::size_t creationBytes,
                 const void* creationData, std::uint32_t extendedStyle);

    // With byIndex false, the first item whose id is key (as 16 bits), none for key -1; with it
    // true, the item at index key. Null when there is none.
    const DialogItemTemplate* findItem(std::int32_t key, bool byIndex) const;

    // The finished template, 4-byte aligned, held until release; its size in *size when given.
    // Null when a block is already held (built and not released), when the block would pass
    // kMaxTemplateBytes, or when memory runs out.
    const std::uint8_t* build(std::size_t* size = nullptr);
    // Frees the held block, if any.
    void release();
    bool isBuilt() const { return block_ != nullptr; }

    // Bytes of the header part (header, texts, font) rounded up to 4, and of the whole block.
    std::size_t headerSize() const;
    std::size_t totalSize() const;

    std::uint32_t style() const { return style_; }
    std::uint16_t itemCount() const { return static_cast<std::uint16_t>(items_.size()); }
    std::uint16_t pointSize() const { return pointSize_; }
    bool hasFont() const { return !faceName_.empty(); }

private:
    std::uint32_t style_ = 0;
    std::uint32_t extendedStyle_ = 0;
    std::int16_t x_ = 0, y_ = 0, cx_ = 0, cy_ = 0;
    WideText menuName_{0};
    WideText className_{0};
    WideText title_{0};
    WideText faceName_;  // empty: no font
    std::uint16_t pointSize_ = 0;
    std::vector<std::unique_ptr<DialogItemTemplate>> items_;
    // The built block, in 32-bit words so that it starts on a 4-byte boundary.
    std::unique_ptr<std::uint32_t[]> block_;
};

}  // namespace kestrun::dialogs
