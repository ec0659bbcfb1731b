// The conversion matrix of assignment: which VarTypes take a value of another VarType, and the
// store of a number into an element of a numeric VarType.
#pragma once
#include <cstdint>
#include <cstring>

#include "kestrun.h"
#include "numeric.h"

namespace kestrun {

// A number on its way into an element: an integer, already sign- or zero-extended from its
// source type (64-bit sources keep their bits), or a real.
struct Number {
    bool real;
    double realValue;
    std::int64_t intValue;
};

inline Number integerNumber(std::int64_t v) { return Number{false, 0.0, v}; }
inline Number realNumber(double v) { return Number{true, v, 0}; }

// True when an element of type target takes the value of a variable of the different type
// source. Equal types are not covered: they copy (records.h) or fail.
bool convertsFrom(std::uint8_t target, std::uint8_t source);

// Reads the element at address of a numeric type (CHAR, INT, FLOAT, WORD, DOUBLE, INT64, UINT64,
// UINT) as a Number: CHAR, WORD and UINT zero-extended, INT sign-extended, INT64 and UINT64 as
// their 64 bits (so a UINT64 reads as a signed value), FLOAT and DOUBLE as reals. False for any
// other type.
bool numberAt(std::uint8_t type, const std::uint8_t* address, Number& out);

// Stores n into an element of a numeric type at address. An integer keeps its low bits (CHAR 8,
// WORD 16, INT and UINT 32, INT64 and UINT64 64) and becomes a FLOAT rounded or a DOUBLE exactly
// (a 64-bit integer as a signed value). A real is truncated toward zero for the integer types
// (out of range: the processor's integer indefinite, or the low bits of the 64-bit truncation for
// CHAR, WORD and the unsigned types), rounded to single precision for FLOAT and kept for DOUBLE.
// False, storing nothing, when type is not numeric.
// Always inline, so that a store whose kind of number and type are known at the call compiles to
// the one case it takes.
[[gnu::always_inline]] inline bool storeNumber(std::uint8_t type, std::uint8_t* address, const Number& n) {
    const double d = n.realValue;
    const std::uint64_t bits = static_cast<std::uint64_t>(n.intValue);
    auto put = [address](auto value) { std::memcpy(address, &value, sizeof value); };
    switch (type) {
        case TypeChar:
            put(static_cast<std::uint8_t>(n.real ? static_cast<std::uint64_t>(truncToInt64(d)) : bits));
            return true;
        case TypeWord:
            put(static_cast<std::uint16_t>(n.real ? static_cast<std::uint64_t>(truncToInt64(d)) : bits));
            return true;
        case TypeInt:
            put(n.real ? truncToInt32(d) : static_cast<std::int32_t>(static_cast<std::uint32_t>(bits)));
            return true;
        case TypeUInt:
            put(n.real ? truncToUInt32(d) : static_cast<std::uint32_t>(bits));
            return true;
        case TypeInt64:
            put(n.real ? truncToInt64(d) : n.intValue);
            return true;
        case TypeUInt64:
            put(n.real ? truncToUInt64(d) : bits);
            return true;
        case TypeFloat:
            put(roundToFloat(n.real ? d : static_cast<double>(n.intValue)));
            return true;
        case TypeDouble:
            put(n.real ? d : static_cast<double>(n.intValue));
            return true;
        default:
            return false;
    }
}

// The types whose element holds one number (what storeNumber stores), never a string.
inline bool isPlainNumberType(std::uint8_t type) {
    switch (type) {
        case TypeChar: case TypeWord: case TypeInt: case TypeUInt: case TypeInt64: case TypeUInt64:
        case TypeFloat: case TypeDouble: return true;
        default: return false;
    }
}

// Stores a 32-bit word (a handle, an address, a 32-bit integer).
void storeWord(std::uint8_t* address, std::uint32_t word);

}  // namespace kestrun
