// The engine's own C runtime scans, small copies and character classes (crt_fast_paths.h) against
// plain byte-by-byte answers: every length and start alignment around the 4- and 16-byte steps,
// matches in the first and the last position, bytes outside the range, overlapping copies both
// ways and every character class value.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "crt_fast_paths.h"

namespace {

using namespace kestrun::win32;

const unsigned char* slowFind(const unsigned char* p, unsigned char c, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] == c) return p + i;
    return nullptr;
}

bool hasSse2() { return ::IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE) != 0; }

// 64-byte aligned room with a guard of bytes equal to the searched one on both sides of each
// range, so that a scan that looks outside its range finds them.
struct Arena {
    alignas(64) unsigned char bytes[256];
};

TEST(CrtFastPaths, FindByteMatchesByteByByteScan) {
    Arena arena;
    const unsigned char wanted = 0x41;
    for (std::size_t start = 0; start < 20; ++start)
        for (std::size_t length = 0; length < 70; ++length)
            for (int where = -1; where < static_cast<int>(length); where += length > 8 ? 5 : 1) {
                std::memset(arena.bytes, wanted, sizeof arena.bytes);
                unsigned char* p = arena.bytes + 64 + start;
                // Bytes that differ from the wanted one by one bit, in every lane of a word.
                for (std::size_t i = 0; i < length; ++i) p[i] = static_cast<unsigned char>(i % 3 ? 0x40 : 0xC1);
                if (where >= 0) p[where] = wanted;
                const unsigned char* expected = slowFind(p, wanted, length);
                EXPECT_EQ(crt::findByteInWords(p, wanted, length), expected) << start << "/" << length << "/" << where;
                if (hasSse2()) {
                    EXPECT_EQ(crt::findByteInBlocks(p, wanted, length), expected)
                        << start << "/" << length << "/" << where;
                }
                EXPECT_EQ(__wrap_memchr(p, wanted | 0x100, length), expected) << "only the low byte of c counts";
            }
}

TEST(CrtFastPaths, LengthMatchesByteByByteScan) {
    Arena arena;
    for (std::size_t start = 0; start < 20; ++start)
        for (std::size_t length = 0; length < 70; ++length) {
            std::memset(arena.bytes, 0, sizeof arena.bytes);
            unsigned char* p = arena.bytes + 64 + start;
            for (std::size_t i = 0; i < length; ++i) p[i] = static_cast<unsigned char>(0x80 | (i + 1));
            p[-1] = 'x';  // text before the start does not count
            EXPECT_EQ(crt::lengthInWords(p), length) << start << "/" << length;
            if (hasSse2()) {
                EXPECT_EQ(crt::lengthInBlocks(p), length) << start << "/" << length;
            }
            EXPECT_EQ(__wrap_strlen(reinterpret_cast<const char*>(p)), length);
        }
}

TEST(CrtFastPaths, FindCharacterAndCompare) {
    const char text[] = "ab\x80" "cb";
    EXPECT_EQ(__wrap_strchr(text, 'b'), text + 1);
    EXPECT_EQ(__wrap_strchr(text, 0x80), text + 2) << "a byte above 0x7F is found as the char it is";
    EXPECT_EQ(__wrap_strchr(text, 0), text + 5) << "the terminator is part of the text";
    EXPECT_EQ(__wrap_strchr(text, 'z'), nullptr);

    struct Case {
        const char* a;
        const char* b;
        std::size_t n;
        int sign;
    };
    const Case cases[] = {
        {"", "", 0, 0},
        {"abcdefgh", "abcdefgh", 8, 0},
        {"abcdefgX", "abcdefgY", 8, -1},   // differs in the tail after the words
        {"abcXefgh", "abcYefgh", 8, -1},   // differs inside the first word
        {"abcd\xF0", "abcd\x10", 5, 1},   // bytes compare unsigned
        {"abcdeX", "abcdeY", 5, 0},        // the difference lies past n
    };
    for (const Case& c : cases) {
        const int got = __wrap_memcmp(c.a, c.b, c.n);
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " / " << c.b;
    }
}

TEST(CrtFastPaths, CopiesKeepOverlappingBytes) {
    for (std::size_t n : {0u, 1u, 3u, 4u, 7u, 17u, 63u, 64u, 65u, 200u})
        for (int shift : {-5, -1, 1, 4, 9}) {
            std::vector<unsigned char> buffer(512), expected(512);
            for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<unsigned char>(i * 7 + 1);
            expected = buffer;
            unsigned char* source = buffer.data() + 100;
            unsigned char* destination = source + shift;
            for (std::size_t i = 0; i < n; ++i) {  // what an overlapping move must leave
                const std::size_t from = 100 + i;
                expected[static_cast<std::size_t>(100 + shift) + i] = buffer[from];
            }
            EXPECT_EQ(__wrap_memmove(destination, source, n), destination);
            EXPECT_EQ(buffer, expected) << "memmove of " << n << " by " << shift;
        }
    unsigned char from[80], to[80] = {};
    for (unsigned i = 0; i < sizeof from; ++i) from[i] = static_cast<unsigned char>(i + 1);
    for (std::size_t n : {0u, 5u, 64u, 80u}) {
        std::memset(to, 0, sizeof to);
        EXPECT_EQ(__wrap_memcpy(to + 0, from, n), to);
        for (std::size_t i = 0; i < sizeof to; ++i) EXPECT_EQ(to[i], i < n ? from[i] : 0) << n << "@" << i;
    }
}

TEST(CrtFastPaths, CharacterClassesAreThoseOfTheCLocale) {
    for (int c = -1; c < 256; ++c) {
        const bool upper = c >= 'A' && c <= 'Z', lower = c >= 'a' && c <= 'z', digit = c >= '0' && c <= '9';
        const bool space = c == ' ' || (c >= '\t' && c <= '\r');
        const bool hex = digit || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
        EXPECT_EQ(__wrap_isupper(c) != 0, upper) << c;
        EXPECT_EQ(__wrap_islower(c) != 0, lower) << c;
        EXPECT_EQ(__wrap_isdigit(c) != 0, digit) << c;
        EXPECT_EQ(__wrap_isspace(c) != 0, space) << c;
        EXPECT_EQ(__wrap_isxdigit(c) != 0, hex) << c;
        EXPECT_EQ(__wrap_isalpha(c) != 0, upper || lower) << c;
        EXPECT_EQ(__wrap_isalnum(c) != 0, upper || lower || digit) << c;
    }
}

TEST(CrtFastPaths, NumberParsersOfTheRuntimeStillParse) {
    // The 64-bit parsers reach the character classes above.
    char* end = nullptr;
    EXPECT_EQ(std::strtoll(" \t-0x1F rest", &end, 0), -31);
    EXPECT_STREQ(end, " rest");
    EXPECT_EQ(std::strtoll("0777", nullptr, 0), 511);
    EXPECT_EQ(std::strtoull("zz", nullptr, 36), 35u * 36 + 35);
    EXPECT_EQ(std::strtoll("99999999999999999999", nullptr, 10), INT64_MAX);
}

}  // namespace
