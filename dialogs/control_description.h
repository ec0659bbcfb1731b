// Control descriptions: one text per control, "type letter, text, x, y, width, height, style,
// id" (for example "B,OK,10,10,80,24,0,1"), whose numbers are expressions of the program.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "kestrun.h"

namespace kestrun {

struct ControlDescription {
    std::uint32_t type = 0;        // ControlType; 0 for a letter that names none
    std::string text;              // from after the first comma to the second
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    std::uint32_t style = 0;       // the type's own style bits with the program's
    std::int32_t id = 0;           // the program's id

    // left = x mod 65536, top = y mod 65536, right = x + (width mod 65536), bottom likewise.
    RECT rect() const;
};

// The type a description's first letters select, with the style bits that type brings (3 for
// check boxes, 9 for radio buttons). Upper and lower case are the same.
std::uint32_t controlTypeOfLetters(const char* text, std::size_t length, std::uint32_t& extraStyle);

// Parses one description of length bytes. The numbers after the second comma (6 to 15 of
// them, separated by commas; a double quote ends them) are evaluated as expressions and truncated
// to integers; the 7th to 15th are evaluated and ignored, anything after the 15th is not
// evaluated. False with errorCode set: 1 for a missing comma or fewer than 6 numbers, or an
// expression's own error.
bool parseControlDescription(Kestrun& k, const char* text, std::size_t length, ControlDescription& out);

}  // namespace kestrun
