/*
 * Replacements for memchr, strlen, strchr, memcmp, memcpy, memmove and the C-locale character
 * tests, which take those calls when the program is linked with the linker's --wrap option, while
 * the __real_ names reach the library's own functions. memchr and strlen choose by hasSse2 between
 * 16-byte SSE2 block scans and 4-byte word scans. hasSse2 is found once, during static
 * initialization. memcpy and memmove copy up to kSmallCopy bytes themselves and hand longer copies
 * to the library.
 */
#include "crt_fast_paths.h"

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

// The library's own copy functions, used for copies longer than kSmallCopy.
extern "C" void* __real_memcpy(void* destination, const void* source, std::size_t n);
extern "C" void* __real_memmove(void* destination, const void* source, std::size_t n);

using kestrun::win32::crt::kSmallCopy;

namespace {

// A 32-bit word at any address, of any type of data, read and written without the compiler
// calling a copy function.
typedef std::uint32_t __attribute__((may_alias, aligned(1))) UnalignedWord;

// Copies n bytes from lower addresses up (right also when the destination lies below an
// overlapping source).
inline void copyUp(unsigned char* d, const unsigned char* s, std::size_t n) {
    // Each word is read whole before it is written, and the writes stay below the next read, so a
    // destination below an overlapping source comes out right.
    for (; n >= 4; d += 4, s += 4, n -= 4)
        *reinterpret_cast<UnalignedWord*>(d) = *reinterpret_cast<const UnalignedWord*>(s);
    for (; n; --n) *d++ = *s++;
}

// Copies n bytes from higher addresses down (right when the destination lies above an
// overlapping source).
inline void copyDown(unsigned char* d, const unsigned char* s, std::size_t n) {
    // Start one past the end of both ranges and step back.
    d += n;
    s += n;
    for (; n >= 4; n -= 4) {
        d -= 4;
        s -= 4;
        *reinterpret_cast<UnalignedWord*>(d) = *reinterpret_cast<const UnalignedWord*>(s);
    }
    while (n--) *--d = *--s;
}

bool detectSse2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse2");
}

// Zero-initialized before this initializer runs, so calls made earlier in static initialization
// take the word scans.
const bool hasSse2 = detectSse2();

// The index of the lowest set bit of a non-zero mask.
inline unsigned lowestBit(unsigned mask) { return static_cast<unsigned>(__builtin_ctz(mask)); }

// Bytes of word that equal the byte repeated in pattern get their high bit set (exactly, for
// every byte: the usual test can flag a 0x01 above a match, so it is not used for positions).
inline std::uint32_t matchingBytes(std::uint32_t word, std::uint32_t pattern) {
    // A byte of x is zero exactly where word matches. (x & 0x7F) + 0x7F sets bit 7 when the low
    // seven bits are not all zero, with no carry into the next byte since 0x7F + 0x7F is 0xFE.
    // OR-ing x adds a set high bit. After the inversion only bit 7 of a zero byte stays: 0x00
    // gives 0x80, and 0x01 gives 0.
    const std::uint32_t x = word ^ pattern;
    return ~(((x & 0x7F7F7F7Fu) + 0x7F7F7F7Fu) | x | 0x7F7F7F7Fu);
}

}  // namespace

namespace kestrun::win32::crt {

// Aligned 16-byte loads never cross a page boundary, so reading bytes before p or past n inside a
// block touches only pages that hold part of the range.
__attribute__((target("sse2"))) const unsigned char* findByteInBlocks(const unsigned char* p, unsigned char c,
                                                                      std::size_t n) {
    if (n == 0) return nullptr;
    const __m128i needle = _mm_set1_epi8(static_cast<char>(c));
    const std::uintptr_t misalign = reinterpret_cast<std::uintptr_t>(p) & 15;
    const unsigned char* block = p - misalign;
    unsigned mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(block)), needle)));
    // Drops the flags of bytes before p. Example: with misalign 5, the byte at p moves from bit 5
    // to bit 0.
    mask >>= misalign;
    std::size_t covered = 16 - misalign;  // bytes of [p, ...) the first block held
    if (mask) {
        const std::size_t at = lowestBit(mask);
        // A match past the range in the first block counts as none. Example: n 3 and a match at
        // bit 7 give null.
        return at < n ? p + at : nullptr;
    }
    // A block is loaded only when it starts inside the range, at offset covered, which is below n.
    while (covered < n) {
        block += 16;
        mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(block)), needle)));
        if (mask) {
            const std::size_t at = covered + lowestBit(mask);
            return at < n ? p + at : nullptr;
        }
        covered += 16;
    }
    return nullptr;
}

// Bytes are checked one at a time up to a 4-byte boundary, so each word read stays inside one
// aligned word.
const unsigned char* findByteInWords(const unsigned char* p, unsigned char c, std::size_t n) {
    while (n && (reinterpret_cast<std::uintptr_t>(p) & 3)) {
        if (*p == c) return p;
        ++p;
        --n;
    }
    // c repeated in every byte, for example 0x2C2C2C2C for 0x2C.
    const std::uint32_t pattern = 0x01010101u * c;
    while (n >= 4) {
        const std::uint32_t hits = matchingBytes(*reinterpret_cast<const UnalignedWord*>(p), pattern);
        // On little-endian x86, flagged byte k is bit 8k + 7, so dividing the lowest set bit by 8
        // gives k.
        if (hits) return p + lowestBit(hits) / 8;
        p += 4;
        n -= 4;
    }
    for (; n; ++p, --n)
        if (*p == c) return p;
    return nullptr;
}

// No bound: the scan runs until a zero byte, so p must be terminated. The alignment keeps each
// load within a page that holds string bytes.
__attribute__((target("sse2"))) std::size_t lengthInBlocks(const unsigned char* p) {
    const __m128i zero = _mm_setzero_si128();
    const std::uintptr_t misalign = reinterpret_cast<std::uintptr_t>(p) & 15;
    const unsigned char* block = p - misalign;
    unsigned mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(block)), zero)));
    mask >>= misalign;
    if (mask) return lowestBit(mask);
    for (;;) {
        block += 16;
        mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(block)), zero)));
        // Example: with misalign 5, the second block starts 11 bytes past p, so a zero at bit 2
        // gives length 13.
        if (mask) return static_cast<std::size_t>(block - p) + lowestBit(mask);
    }
}

std::size_t lengthInWords(const unsigned char* p) {
    const unsigned char* q = p;
    while (reinterpret_cast<std::uintptr_t>(q) & 3) {
        if (!*q) return static_cast<std::size_t>(q - p);
        ++q;
    }
    for (;;) {
        const std::uint32_t hits = matchingBytes(*reinterpret_cast<const UnalignedWord*>(q), 0);
        if (hits) return static_cast<std::size_t>(q - p) + lowestBit(hits) / 8;
        q += 4;
    }
}

}  // namespace kestrun::win32::crt

namespace {

// C-locale character classes of an int argument (EOF and bytes 0x80 and above: none).
constexpr int kUpper = 1, kLower = 2, kDigit = 4, kSpace = 8, kHex = 16;

// '\t' to '\r' covers tab, newline, vertical tab, form feed and carriage return. Example: 'c'
// gives kLower | kHex, and 'G' gives kUpper alone.
constexpr int classOf(int c) {
    return c >= 'A' && c <= 'Z'   ? kUpper | (c <= 'F' ? kHex : 0)
           : c >= 'a' && c <= 'z' ? kLower | (c <= 'f' ? kHex : 0)
           : c >= '0' && c <= '9' ? kDigit | kHex
           : c == ' ' || (c >= '\t' && c <= '\r') ? kSpace
                                                  : 0;
}

}  // namespace

extern "C" {

void* __wrap_memchr(const void* s, int c, std::size_t n) {
    const unsigned char* p = static_cast<const unsigned char*>(s);
    const unsigned char byte = static_cast<unsigned char>(c);
    return const_cast<unsigned char*>(hasSse2 ? kestrun::win32::crt::findByteInBlocks(p, byte, n)
                                              : kestrun::win32::crt::findByteInWords(p, byte, n));
}

std::size_t __wrap_strlen(const char* s) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
    return hasSse2 ? kestrun::win32::crt::lengthInBlocks(p) : kestrun::win32::crt::lengthInWords(p);
}

// The byte is compared before the terminator test, so asking for 0 returns the terminator's
// address.
char* __wrap_strchr(const char* s, int c) {
    const char wanted = static_cast<char>(c);
    for (;; ++s) {
        if (*s == wanted) return const_cast<char*>(s);
        if (!*s) return nullptr;
    }
}

// Words only find the first differing word. Its bytes are then compared one at a time, because a
// word comparison on a little-endian machine would not give byte order. The result is -1 or 1, not
// a difference.
int __wrap_memcmp(const void* a, const void* b, std::size_t n) {
    const unsigned char* x = static_cast<const unsigned char*>(a);
    const unsigned char* y = static_cast<const unsigned char*>(b);
    while (n >= 4) {
        if (*reinterpret_cast<const UnalignedWord*>(x) != *reinterpret_cast<const UnalignedWord*>(y)) break;
        x += 4;
        y += 4;
        n -= 4;
    }
    for (; n; ++x, ++y, --n)
        if (*x != *y) return *x < *y ? -1 : 1;
    return 0;
}

void* __wrap_memcpy(void* destination, const void* source, std::size_t n) {
    if (n > kSmallCopy) return __real_memcpy(destination, source, n);
    copyUp(static_cast<unsigned char*>(destination), static_cast<const unsigned char*>(source), n);
    return destination;
}

void* __wrap_memmove(void* destination, const void* source, std::size_t n) {
    if (n > kSmallCopy) return __real_memmove(destination, source, n);
    unsigned char* d = static_cast<unsigned char*>(destination);
    const unsigned char* s = static_cast<const unsigned char*>(source);
    // Copying up is right unless the destination starts inside the source above it. Example:
    // source 100, destination 102, n 8 copies down.
    if (d <= s || d >= s + n)
        copyUp(d, s, n);
    else
        copyDown(d, s, n);
    return destination;
}

// Each test returns its class bit, not 1. Example: isxdigit('a') returns 16, which is true as any
// non-zero value.
int __wrap_isspace(int c) { return classOf(c) & kSpace; }
int __wrap_isdigit(int c) { return classOf(c) & kDigit; }
int __wrap_isxdigit(int c) { return classOf(c) & kHex; }
int __wrap_isupper(int c) { return classOf(c) & kUpper; }
int __wrap_islower(int c) { return classOf(c) & kLower; }
int __wrap_isalpha(int c) { return classOf(c) & (kUpper | kLower); }
int __wrap_isalnum(int c) { return classOf(c) & (kUpper | kLower | kDigit); }

}  // extern "C"
