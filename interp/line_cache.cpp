// The parsed forms and block ends kept per line (line_cache.h).
#include "line_cache.h"

#include <cstdlib>
#include <cstring>

#include "kestrun.h"

namespace kestrun {

// The parsed form of one line: what parseStatement put into a Statement, with the argument texts
// one after the other, each with its zero byte.
struct LineCache::ParsedLine {
    // The line text this form was taken from; restore uses the form only when it is handed this
    // same pointer, so a form is never applied to a different buffer.
    const char* line;
    std::uint16_t code;
    std::uint16_t argCount;
    std::uint32_t textOffset;  // st->text - line
    std::int32_t argKinds[kMaxArgs];
    std::uint32_t argLengths[kMaxArgs];
    // The argument texts are stored past the end of the struct, each as its length plus a zero
    // byte; remember allocates sizeof(ParsedLine) plus that total in one block.
    char texts[1];
};

// Entries never remembered are null, because parsed comes from calloc. Setting lineCount to 0
// makes remember and rememberBlockEnd do nothing until reset gives a new count.
void LineCache::clear() {
    if (parsed) {
        for (std::uint32_t i = 0; i < lineCount; ++i) std::free(parsed[i]);
        std::free(parsed);
        parsed = nullptr;
    }
    std::free(blockEnds);
    blockEnds = nullptr;
    lineCount = 0;
}

void LineCache::rememberBlockEnd(std::uint32_t line, BlockScan kind, std::int64_t end) {
    if (line >= lineCount) return;
    if (!blockEnds) {
        const std::size_t n = static_cast<std::size_t>(lineCount) * kBlockScanKinds;
        blockEnds = static_cast<std::int32_t*>(std::malloc(n * sizeof *blockEnds));
        if (!blockEnds) return;
        // Every slot starts as kUnknown (-2), so a stored -1, a scan that found no end, stays
        // distinct from a scan not yet made.
        for (std::size_t i = 0; i < n; ++i) blockEnds[i] = kUnknown;
    }
    blockEnds[line * kBlockScanKinds + static_cast<int>(kind)] = static_cast<std::int32_t>(end);
}

bool LineCache::restore(std::uint32_t index, const char* line, Statement* st) const {
    // Forms are only kept from statements with kMaxArgs slots, so only such statements can be
    // filled.
    if (!parsed || index >= lineCount || st->slots != kMaxArgs) return false;
    const ParsedLine* p = parsed[index];
    if (!p || p->line != line) return false;
    // Neither of these is kept in the form, so both are reset to their defaults.
    st->resultType = kNoResult;
    st->toFile = 0;
    st->code = p->code;
    st->argCount = p->argCount;
    // The statement text is rebuilt as an offset into the line it was first parsed from.
    st->text = const_cast<char*>(line) + p->textOffset;
    const char* text = p->texts;
    for (int i = 0; i < p->argCount; ++i) {
        std::memcpy(st->args[i], text, p->argLengths[i] + 1);
        text += p->argLengths[i] + 1;
        st->argKinds[i] = p->argKinds[i];
    }
    return true;
}

void LineCache::remember(std::uint32_t index, const char* line, const Statement* st) {
    if (index >= lineCount || st->slots != kMaxArgs) return;
    // A zeroed table keeps unfilled entries null for restore and clear.
    if (!parsed && !(parsed = static_cast<ParsedLine**>(std::calloc(lineCount, sizeof *parsed)))) return;
    std::size_t total = 0;
    std::uint32_t lengths[kMaxArgs];
    for (int i = 0; i < st->argCount; ++i) {
        lengths[i] = static_cast<std::uint32_t>(std::strlen(st->args[i]));
        total += lengths[i] + 1;
    }
    auto* p = static_cast<ParsedLine*>(std::malloc(sizeof(ParsedLine) + total));
    if (!p) return;
    p->line = line;
    p->code = st->code;
    p->argCount = st->argCount;
    p->textOffset = static_cast<std::uint32_t>(st->text - line);
    char* text = p->texts;
    for (int i = 0; i < st->argCount; ++i) {
        p->argKinds[i] = st->argKinds[i];
        p->argLengths[i] = lengths[i];
        std::memcpy(text, st->args[i], lengths[i] + 1);
        text += lengths[i] + 1;
    }
    // A later remember for the same index replaces and frees the earlier form.
    std::free(parsed[index]);
    parsed[index] = p;
}

}  // namespace kestrun
