/*
 * Builds the in-memory dialog template declared in the header. Setters turn each text into 16-bit
 * characters with a terminator and clamp coordinates to 16 bits, and addItem appends owned item
 * records, all kept as separate pieces. headerSize, recordSize and totalSize derive the layout's
 * byte counts from those pieces. build uses the same counts to place the header and each
 * 4-byte-aligned item record into one zeroed block, which stays held until release, so release
 * must come before a second build.
 */
#include "dialog_template.h"

#include <cstring>
#include <new>

namespace kestrun::dialogs {

namespace {

// Fixed part of the dialog header: two 32-bit styles plus five 16-bit words (item count, x, y, cx,
// cy), 4 + 4 + 10 = 18 bytes.
constexpr std::size_t kHeaderBytes = 18;
// Fixed part of an item header: two 32-bit styles, four 16-bit coordinates and the 16-bit id, also
// 18 bytes.
constexpr std::size_t kItemHeaderBytes = 18;

// Adds 3 and clears the low two bits: 18 becomes 20, 20 stays 20.
std::size_t roundUp4(std::size_t n) { return (n + 3) & ~static_cast<std::size_t>(3); }

// Holds the value at the ends of the 16-bit range instead of letting the cast wrap: 40000 becomes
// 32767, -40000 becomes -32768.
std::int16_t clamp16(std::int32_t v) {
    if (v < -32768) return -32768;
    if (v > 32767) return 32767;
    return static_cast<std::int16_t>(v);
}

// Two bytes a character, terminator included when the text holds one; the default {0} text counts
// 2 bytes, the empty face 0.
std::size_t bytesOf(const WideText& text) { return text.size() * 2; }

// Converts up to length bytes of text (stopping at a zero byte) into out, each byte one 16-bit
// character of the same value. False when the text is too long or memory runs out.
bool widen(const char* text, std::size_t length, WideText& out) {
    std::size_t n = 0;
    if (text)
        while (n < length && text[n] != '\0') {
            // The check follows the increment, so exactly kMaxTemplateText characters pass and one
            // more fails before anything is allocated.
            if (++n > kMaxTemplateText) return false;
        }
    try {
        // n characters plus a zero terminator, built aside and swapped in so the old text survives
        // a failure.
        WideText wide(n + 1, 0);
        // The unsigned char cast keeps bytes 0x80-0xFF positive: byte 0xE9 becomes character
        // 0x00E9, not a sign-extended value.
        for (std::size_t i = 0; i < n; ++i) wide[i] = static_cast<unsigned char>(text[i]);
        out.swap(wide);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// With text given, the largest size_t as length means only a zero byte ends the scan; null gives
// length 0 and the one-character empty text.
bool widen(const char* text, WideText& out) { return widen(text, text ? static_cast<std::size_t>(-1) : 0, out); }

bool copyWide(const std::uint16_t* text, WideText& out) {
    std::size_t n = 0;
    if (text)
        while (text[n] != 0) {
            if (++n > kMaxTemplateText) return false;
        }
    try {
        WideText wide(n + 1, 0);
        if (n) std::memcpy(wide.data(), text, n * 2);
        out.swap(wide);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Writes values little-endian and texts as they are, moving along the block.
class Writer {
public:
    // No bounds check: each writer is placed where headerSize or recordSize reserved room for what
    // it writes.
    explicit Writer(std::uint8_t* at) : at_(at) {}
    void u16(std::uint16_t v) {
        // Low byte first whatever the host order: 0x1234 is written as 0x34, 0x12.
        at_[0] = static_cast<std::uint8_t>(v);
        at_[1] = static_cast<std::uint8_t>(v >> 8);
        at_ += 2;
    }
    void u32(std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v));
        u16(static_cast<std::uint16_t>(v >> 16));
    }
    void i16(std::int16_t v) { u16(static_cast<std::uint16_t>(v)); }
    void text(const WideText& t) {
        // Writes every character, the terminator the text carries included.
        for (std::uint16_t c : t) u16(c);
    }
    void bytes(const std::vector<std::uint8_t>& b) {
        if (!b.empty()) std::memcpy(at_, b.data(), b.size());
        at_ += b.size();
    }

private:
    std::uint8_t* at_;
};

}  // namespace

std::size_t DialogItemTemplate::recordSize() const {
    // Example: class "Button" (7 characters, 14 bytes), title "OK" (3 characters, 6 bytes), no
    // creation data: 18 + 14 + 6 + 2 = 40, already a multiple of 4; the 2 is the creation-data
    // count word.
    return roundUp4(kItemHeaderBytes + bytesOf(className) + bytesOf(title) + 2 + creationData.size());
}

CDlgTempl::CDlgTempl() = default;

void CDlgTempl::setHeader(std::uint32_t style, std::uint32_t extendedStyle, std::int32_t x, std::int32_t y,
                          std::int32_t cx, std::int32_t cy) {
    // The font bit follows the face, whatever the caller's style says.
    style_ = (style & ~kTemplateSetFont) | (hasFont() ? kTemplateSetFont : 0);
    extendedStyle_ = extendedStyle;
    x_ = clamp16(x);
    y_ = clamp16(y);
    cx_ = clamp16(cx);
    cy_ = clamp16(cy);
}

bool CDlgTempl::setMenuName(const std::uint16_t* text) { return copyWide(text, menuName_); }
bool CDlgTempl::setClassName(const std::uint16_t* text) { return copyWide(text, className_); }
bool CDlgTempl::setTitle(const std::uint16_t* text) { return copyWide(text, title_); }
bool CDlgTempl::setTitle(const char* text, std::size_t length) { return widen(text, length, title_); }
bool CDlgTempl::setTitle(const char* text) { return widen(text, title_); }

bool CDlgTempl::setFont(std::uint16_t pointSize, const char* face) {
    // Face, size and font bit are cleared first, so a failure leaves no font rather than the
    // previous one.
    faceName_.clear();
    pointSize_ = 0;
    style_ &= ~kTemplateSetFont;
    if (!face) return true;
    WideText wide;
    if (!widen(face, wide)) return false;
    faceName_.swap(wide);
    pointSize_ = pointSize;
    style_ |= kTemplateSetFont;
    return true;
}

bool CDlgTempl::setFont(std::uint16_t pointSize, const std::uint16_t* face) {
    faceName_.clear();
    pointSize_ = 0;
    style_ &= ~kTemplateSetFont;
    if (!face) return true;
    WideText wide;
    if (!copyWide(face, wide)) return false;
    faceName_.swap(wide);
    pointSize_ = pointSize;
    style_ |= kTemplateSetFont;
    return true;
}

bool CDlgTempl::addItem(std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy, std::uint16_t id,
                        std::uint32_t style, const char* className, const char* title, std::size_t creationBytes,
                        const void* creationData, std::uint32_t extendedStyle) {
    // Limits are checked before any allocation, so a refusal leaves items_ untouched.
    if (items_.size() >= kMaxTemplateItems || creationBytes > kMaxCreationBytes) return false;
    if (creationBytes && !creationData) return false;
    // nothrow new makes lack of memory a false return like the other failures; the unique_ptr
    // frees the item on every early return below.
    std::unique_ptr<DialogItemTemplate> item(new (std::nothrow) DialogItemTemplate);
    if (!item) return false;
    item->style = style;
    item->extendedStyle = extendedStyle;
    item->x = clamp16(x);
    item->y = clamp16(y);
    item->cx = clamp16(cx);
    item->cy = clamp16(cy);
    item->id = id;
    // Texts are converted straight into the new item, so a text over the limit drops the whole
    // item.
    if (!widen(className, item->className) || !widen(title, item->title)) return false;
    try {
        const auto* data = static_cast<const std::uint8_t*>(creationData);
        if (creationBytes) item->creationData.assign(data, data + creationBytes);
        items_.push_back(std::move(item));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// key -1 returns null before the 16-bit cast, where it would match id 0xFFFF; other keys wrap, so
// 65537 looks for id 1.
const DialogItemTemplate* CDlgTempl::findItem(std::int32_t key, bool byIndex) const {
    std::size_t index = 0;
    if (byIndex) {
        if (key < 0) return nullptr;
        index = static_cast<std::size_t>(key);
    } else {
        if (key == -1) return nullptr;
        const auto wanted = static_cast<std::uint16_t>(key);
        while (index < items_.size() && items_[index]->id != wanted) ++index;
    }
    return index < items_.size() ? items_[index].get() : nullptr;
}

std::size_t CDlgTempl::headerSize() const {
    // Example: empty menu, class and title (one 2-byte terminator each) give 18 + 6 = 24; a font
    // "Arial" (6 characters) adds 2 + 12, 38, rounded to 40.
    std::size_t n = kHeaderBytes + bytesOf(menuName_) + bytesOf(className_) + bytesOf(title_);
    if (hasFont()) n += 2 + bytesOf(faceName_);
    return roundUp4(n);
}

std::size_t CDlgTempl::totalSize() const {
    // At most 65535 items of at most about 256 KB each: the sum fits in 64 bits, not always in 32.
    std::uint64_t total = headerSize();
    for (const auto& item : items_) total += item->recordSize();
    // A total past the limit is reported as kMaxTemplateBytes + 1, so the cast never truncates and
    // build still refuses it.
    return total > kMaxTemplateBytes ? kMaxTemplateBytes + 1 : static_cast<std::size_t>(total);
}

// 1. Nothing while a block is held; nothing past kMaxTemplateBytes.
// 2. A zeroed block of the total size: header, menu, class, title, then point size and face when
//    the font bit is set.
// 3. Each item at the next 4-byte boundary: its header, class, title, creation-data count and
//    bytes; the gaps stay zero.
const std::uint8_t* CDlgTempl::build(std::size_t* size) {
    // A held block is never overwritten.
    if (block_) return nullptr;
    const std::size_t total = totalSize();
    if (total > kMaxTemplateBytes) return nullptr;
    // totalSize is a sum of multiples of 4, so words * 4 equals total exactly.
    const std::size_t words = total / 4;
    // The () value-initialises every word, so the padding between texts and records is already
    // zero.
    block_.reset(new (std::nothrow) std::uint32_t[words]());
    if (!block_) return nullptr;
    auto* base = reinterpret_cast<std::uint8_t*>(block_.get());

    Writer header(base);
    header.u32(style_);
    header.u32(extendedStyle_);
    // Fits 16 bits because addItem refuses items past kMaxTemplateItems.
    header.u16(static_cast<std::uint16_t>(items_.size()));
    header.i16(x_);
    header.i16(y_);
    header.i16(cx_);
    header.i16(cy_);
    header.text(menuName_);
    header.text(className_);
    header.text(title_);
    if (style_ & kTemplateSetFont) {
        header.u16(pointSize_);
        header.text(faceName_);
    }

    // Items start at the rounded header size, not where the header writer stopped, which skips the
    // alignment padding.
    std::size_t offset = headerSize();
    for (const auto& item : items_) {
        Writer w(base + offset);
        w.u32(item->style);
        w.u32(item->extendedStyle);
        w.i16(item->x);
        w.i16(item->y);
        w.i16(item->cx);
        w.i16(item->cy);
        w.u16(item->id);
        w.text(item->className);
        w.text(item->title);
        // Fits 16 bits because addItem refuses data longer than kMaxCreationBytes.
        w.u16(static_cast<std::uint16_t>(item->creationData.size()));
        w.bytes(item->creationData);
        // Advancing by the rounded recordSize puts the next record on a 4-byte boundary.
        offset += item->recordSize();
    }
    if (size) *size = total;
    return base;
}

// The pointer build returned is invalid afterwards, and build can run again.
void CDlgTempl::release() { block_.reset(); }

}  // namespace kestrun::dialogs
