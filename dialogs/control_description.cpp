/*
 * Turns one control description text into a ControlDescription. parseControlDescription splits the
 * text at its first two commas, passes the leading letters to controlTypeOfLetters for the type
 * and its style bits, and evaluates each later field as a program expression. truncated then
 * clamps each value to a 32-bit integer. rect turns the stored position and size into a RECT.
 */
#include "control_description.h"

#include <cctype>

#include "color_control.h"

namespace kestrun {

namespace {

constexpr int kFewestNumbers = 6;
// Fields past the 15th are never evaluated.
constexpr int kMostNumbers = 15;

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

std::int32_t truncated(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<std::int32_t>(v);
}

}  // namespace

RECT ControlDescription::rect() const {
    RECT r;
    // The remainder keeps the sign of x: with x = 70000 and width = 100, left is 4464 and right is
    // 70100; with x = -70000, left is -4464.
    r.left = x % 65536;
    r.top = y % 65536;
    r.right = x + width % 65536;
    r.bottom = y + height % 65536;
    return r;
}

// Only the first two letters count, so "Label" is a list box and "LV" a list view; an empty field
// or an unknown letter gives 0 with no style bits.
std::uint32_t controlTypeOfLetters(const char* text, std::size_t length, std::uint32_t& extraStyle) {
    extraStyle = 0;
    if (length == 0) return 0;
    const char first = upper(text[0]);
    const char second = length > 1 ? upper(text[1]) : '\0';
    switch (first) {
        case 'B': return kPushButton;
        case 'C': extraStyle = BS_AUTOCHECKBOX; return kCheckBox;
        case 'R':
            if (second == 'E') return kRichEdit;
            extraStyle = BS_AUTORADIOBUTTON;
            return kRadioButton;
        case 'E': return kEditBox;
        case 'L': return second == 'V' ? kListView : kListBox;
        case 'S': return second == 'W' ? kStatusBar : kScrollBar;
        case 'M': return kComboBox;
        case 'T': return kStaticText;
        default: return 0;
    }
}

// 1. Type letters; the text between the first and second commas.
// 2. The numbers: each expression runs to the next comma (or a double quote, which ends the list,
//    or the end); at least 6, the first 6 kept.
bool parseControlDescription(Kestrun& k, const char* text, std::size_t length, ControlDescription& out) {
    // The text may be the result of an expression, which the evaluations below overwrite.
    const std::string item(text, length);
    const std::size_t firstComma = item.find(',');
    const std::size_t secondComma = firstComma == std::string::npos ? std::string::npos : item.find(',', firstComma + 1);
    // Both commas must be present, so "B,OK" fails with 1.
    if (secondComma == std::string::npos) {
        k.errorCode = 1;
        return false;
    }
    std::uint32_t extraStyle = 0;
    out.type = controlTypeOfLetters(item.data(), firstComma, extraStyle);
    out.text = item.substr(firstComma + 1, secondComma - firstComma - 1);

    std::int32_t numbers[kFewestNumbers] = {};
    int count = 0;
    std::size_t at = secondComma + 1;
    // The first double quote after the second comma ends the numbers; without one they run to the
    // end of the text.
    const std::size_t end = item.find('"', at) == std::string::npos ? item.size() : item.find('"', at);
    // Using <= lets the last field, which ends at end, be evaluated; at moves past end only after
    // that field.
    while (count < kMostNumbers && at <= end) {
        std::size_t stop = item.find(',', at);
        if (stop == std::string::npos || stop > end) stop = end;
        const std::string expression = item.substr(at, stop - at);
        // Only a blank field that ends the list stops the loop, so a trailing comma as in
        // "B,OK,1,2,3,4,5,6," still gives 6; a blank field between commas is evaluated.
        if (expression.find_first_not_of(" \t") == std::string::npos && stop == end) break;  // nothing left
        const double value = k.evaluateExpression(expression.c_str());
        if (k.errorCode) return false;
        // The 7th to 15th values are evaluated, so their errors still stop the parse, but they are
        // not stored.
        if (count < kFewestNumbers) numbers[count] = truncated(value);
        ++count;
        at = stop + 1;
    }
    if (count < kFewestNumbers) {
        k.errorCode = 1;
        return false;
    }
    out.x = numbers[0];
    out.y = numbers[1];
    out.width = numbers[2];
    out.height = numbers[3];
    // The type's bits are ORed with the program's, so "C" with style 0x10000 gives 0x10003.
    out.style = extraStyle | static_cast<std::uint32_t>(numbers[4]);
    out.id = numbers[5];
    return true;
}

}  // namespace kestrun
