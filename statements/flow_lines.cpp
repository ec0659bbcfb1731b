// Line inspection shared by the control-flow statements: command codes of lines, tokens inside a
// line, the forward scan that matches blocks, and the resolution of jump and call targets.
#include "flow_lines.h"

#include <cstring>

#include "records.h"
#include "results.h"
#include "text_util.h"

namespace kestrun {

// Reads u[1] and u[2] only after u[0] is 0xFF, so a shorter line stops at its terminator. Example:
// bytes FF E0 E6 give 0 * 16 + 6 = 6.
int lineCode(const char* line) {
    const unsigned char* u = reinterpret_cast<const unsigned char*>(line);
    if (u[0] != 0xFF || u[1] < 0xE0 || u[2] < 0xE0) return -1;
    return (u[1] - 0xE0) * 16 + (u[2] - 0xE0);
}

const char* findToken(const char* text, int code) {
    // The code splits into two bytes, each offset by 0xE0. Example: CodeThen 218 gives E0 + 13 and
    // E0 + 10.
    const unsigned char c1 = static_cast<unsigned char>(0xE0 + code / 16);
    const unsigned char c2 = static_cast<unsigned char>(0xE0 + code % 16);
    bool quoted = false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        // Each double quote flips the quoted state, so tokens inside string literals are never
        // matched.
        if (*p == '"') quoted = !quoted;
        else if (!quoted && p[0] == 0xFF && p[1] == c1 && p[2] == c2) return reinterpret_cast<const char*>(p);
    }
    return nullptr;
}

bool isSingleLineConditional(const char* line) {
    // Skips the three code bytes, so the search covers only the rest of the line.
    return lineCode(line) == CodeConditional && findToken(line + 3, CodeThen) != nullptr;
}

namespace {

BlockScan scanOf(int opener) {
    switch (opener) {
        case CodeCondLoopStart: return BlockScan::CondLoopEnd;
        case CodeRepeatStart: return BlockScan::RepeatEnd;
        case CodeSelectStart: return BlockScan::SelectEnd;
        // Any other opener, such as a conditional, shares the ElseToEnd cache kind.
        default: return BlockScan::ElseToEnd;
    }
}

std::int64_t scanBlockEnd(const Kestrun& k, std::uint32_t from, int opener, int closer) {
    int depth = 1;
    for (std::uint32_t i = from + 1; i < k.lineCount; ++i) {
        const char* line = k.lines[i];
        const int code = lineCode(line);
        // A single-line IF closes itself, so it must not deepen the nesting. Example: WHILE,
        // WHILE, WEND, WEND goes 1, 2, 1, 0 and matches at the second WEND.
        if (code == opener && (opener != CodeConditional || !isSingleLineConditional(line))) ++depth;
        else if (code == closer && --depth == 0) return i;
    }
    return -1;
}

}  // namespace

std::int64_t findBlockEnd(Kestrun& k, std::uint32_t from, int opener, int closer) {
    const BlockScan kind = scanOf(opener);
    std::int64_t end;
    if (k.lineCache.blockEnd(from, kind, end)) return end;
    // A failed scan (-1) is cached as well, so a missing closer is not searched for again.
    end = scanBlockEnd(k, from, opener, closer);
    k.lineCache.rememberBlockEnd(from, kind, end);
    return end;
}

bool copyTrimmed(const char* text, char* out, std::size_t size) {
    const char* begin = skipBlanks(text);
    std::size_t length = std::strlen(begin);
    while (length && isWhite(static_cast<unsigned char>(begin[length - 1]))) --length;
    // One byte is kept for the terminator. Example: size 4 takes "abc" but refuses "abcd"; blank
    // text gives "" and true.
    if (length >= size) return false;
    std::memcpy(out, begin, length);
    out[length] = '\0';
    return true;
}

Variable* resolveLabel(Kestrun& k, const char* nameText) {
    char name[kArgSlotSize];
    if (!copyTrimmed(nameText, name, sizeof name)) {
        failStatement(k, 1);
        return nullptr;
    }
    if (name[0] == '$') {
        Variable* v = k.findVariable(name + 1, nullptr, false);
        if (!v) {
            // Keeps any error the lookup already set and uses 10 only when it set none.
            if (k.errorCode == 0) k.errorCode = 10;
            return nullptr;
        }
        if (v->type != TypeString || !v->data) {
            failStatement(k, 14);
            return nullptr;
        }
        // The name held, read no further than the string's storage and cut to the name buffer.
        std::size_t length = boundedLength(v->data, storageEnd(v));
        if (length >= sizeof name) length = sizeof name - 1;
        char held[kArgSlotSize];
        std::memcpy(held, v->data, length);
        held[length] = '\0';
        // Trims the held name as well, so blanks stored in the string are dropped.
        if (!copyTrimmed(held, name, sizeof name)) {
            failStatement(k, 1);
            return nullptr;
        }
    }
    // An empty name, whether typed or held, is treated as missing and gives 12.
    Variable* label = name[0] ? k.findVariable(name, nullptr, false) : nullptr;
    if (!label) {
        failStatement(k, 12);
        return nullptr;
    }
    if (label->type != TypeLabel || label->isExternal) {
        failStatement(k, 14);
        return nullptr;
    }
    k.errorCode = 0;
    return label;
}

}  // namespace kestrun
