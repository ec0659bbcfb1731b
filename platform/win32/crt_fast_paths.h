// Faster versions of the C runtime's scanning, small-copy and character-class functions, for the
// Windows build. The linker sends every call of the engine's code, and of the runtime pieces
// linked into it (the 64-bit number parsers among them), to these instead of the system C
// library's: --wrap=NAME makes a call of NAME a call of __wrap_NAME (platform/CMakeLists.txt).
//
// Why: the system C library scans bytes one at a time (memchr, strlen, strchr, memcmp), its
// character classes look the thread's locale up on every call, several calls per digit in the
// number parsers, and its copies take a long way through size checks before moving a few bytes.
// The interpreter measures string lengths by scanning for the terminator, copies statement
// arguments and parses index and literal texts all the time, so these calls dominated whole runs.
//
// The wrappers choose between the two scanning ways below once per process (16-byte blocks where
// the processor has SSE2, else 4-byte words); both are declared here so that tests check each.
#pragma once
#include <cstddef>

namespace kestrun::win32::crt {

// The first byte equal to c among the n bytes at p, or null. Reads whole aligned 16-byte blocks:
// an aligned block never crosses a page boundary, so the bytes it reads outside [p, p + n) are
// always mapped. Needs SSE2.
const unsigned char* findByteInBlocks(const unsigned char* p, unsigned char c, std::size_t n);
// The same, reading aligned 4-byte words inside [p, p + n) only.
const unsigned char* findByteInWords(const unsigned char* p, unsigned char c, std::size_t n);

// The length of the zero-terminated text at p, in aligned 16-byte blocks (needs SSE2) or in aligned
// 4-byte words; neither reads past the block or word holding the terminator.
std::size_t lengthInBlocks(const unsigned char* p);
std::size_t lengthInWords(const unsigned char* p);

// Copies longer than this go to the system library, which moves large blocks well.
constexpr std::size_t kSmallCopy = 64;

}  // namespace kestrun::win32::crt

// The replacements, as the wrapped calls reach them. The character classes answer as the C library
// does in the "C" locale: the engine never changes the locale, and the language's own character
// classes are those of the C locale (text_util.h); bytes 0x80 and above and EOF are in no class.
extern "C" {
void* __wrap_memchr(const void* s, int c, std::size_t n);
std::size_t __wrap_strlen(const char* s);
char* __wrap_strchr(const char* s, int c);
int __wrap_memcmp(const void* a, const void* b, std::size_t n);
void* __wrap_memcpy(void* destination, const void* source, std::size_t n);
void* __wrap_memmove(void* destination, const void* source, std::size_t n);
int __wrap_isspace(int c);
int __wrap_isdigit(int c);
int __wrap_isxdigit(int c);
int __wrap_isupper(int c);
int __wrap_islower(int c);
int __wrap_isalpha(int c);
int __wrap_isalnum(int c);
}
