// Character classes of the language. They are those of the C locale whatever the process locale:
// letters A-Z and a-z, digits 0-9; blank is space or tab; white space adds LF, VT, FF and CR.
// Bytes 0x80 and above belong to none of the classes.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kestrun {

constexpr bool isLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
constexpr bool isBlank(unsigned char c) { return c == ' ' || c == '\t'; }
constexpr bool isWhite(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
// Characters of a variable name after its first letter.
constexpr bool isNameCharacter(unsigned char c) { return isLetter(c) || isDigit(c) || c == '_' || c == '$'; }
constexpr char toUpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// True when the two byte ranges are equal without regard to ASCII letter case.
inline bool equalsNoCase(const char* a, std::size_t aLength, const char* b, std::size_t bLength) {
    if (aLength != bLength) return false;
    for (std::size_t i = 0; i < aLength; ++i)
        if (toUpperAscii(a[i]) != toUpperAscii(b[i])) return false;
    return true;
}

// A well-spread 32-bit hash of length bytes of text, for the interpreter's tables keyed by text.
inline std::uint32_t hashText(const char* text, std::size_t length) {
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < length; ++i) h = (h ^ static_cast<unsigned char>(text[i])) * 16777619u;
    return h ^ (h >> 13);
}

// Skips spaces and tabs.
inline const char* skipBlanks(const char* p) {
    while (isBlank(static_cast<unsigned char>(*p))) ++p;
    return p;
}
// Narrows [begin, end) to the text without white space at either end.
inline void trimWhite(const char*& begin, const char*& end) {
    while (begin < end && isWhite(static_cast<unsigned char>(*begin))) ++begin;
    while (end > begin && isWhite(static_cast<unsigned char>(end[-1]))) --end;
}

inline char* skipBlanks(char* p) {
    while (isBlank(static_cast<unsigned char>(*p))) ++p;
    return p;
}

}  // namespace kestrun
