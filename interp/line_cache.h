// What the run keeps about each line of the LineTable once it has been worked out: the parsed
// form of a command or assignment line (its code, argument texts and kinds), and where the block
// that a line opens ends for each kind of forward scan. Both depend only on the line texts, which
// do not change while the program runs (the first parse of a line blanks the parentheses around a
// whole argument list, which changes neither what a later parse gives nor any line's code). A new
// line table (prepareLines) and releaseProgram clear everything.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kestrun {

struct Statement;

// The forward scans of the block statements.
enum class BlockScan : std::uint8_t {
    FalseCondition,  // a block IF whose condition is 0: its ELSE or its ENDIF
    ElseToEnd,       // ELSE: the ENDIF
    CondLoopEnd,     // WHILE: the WEND
    RepeatEnd,       // DO: the UNTIL
    SelectEnd,       // SELECT: the ENDSELECT
};
constexpr int kBlockScanKinds = 5;

struct LineCache {
    LineCache() = default;
    LineCache(const LineCache&) = delete;
    LineCache& operator=(const LineCache&) = delete;
    ~LineCache() { clear(); }

    // Forgets everything; the next use sizes the cache for count lines.
    void reset(std::uint32_t count) {
        clear();
        lineCount = count;
    }
    void clear();

    // The result of scan kind from line, when known (true); -1 is a scan that found no end.
    bool blockEnd(std::uint32_t line, BlockScan kind, std::int64_t& end) const {
        if (!blockEnds || line >= lineCount) return false;
        const std::int32_t known = blockEnds[line * kBlockScanKinds + static_cast<int>(kind)];
        if (known == kUnknown) return false;
        end = known;
        return true;
    }
    // Records the result of a scan; nothing is recorded when memory runs out.
    void rememberBlockEnd(std::uint32_t line, BlockScan kind, std::int64_t end);

    // Fills st (with kMaxArgs argument slots) from the parsed form of line index, whose text is
    // line; false when no form is kept for it.
    bool restore(std::uint32_t index, const char* line, Statement* st) const;
    // Keeps the parsed form of line index, that parseStatement just put in st. Nothing is kept
    // when memory runs out.
    void remember(std::uint32_t index, const char* line, const Statement* st);

    struct ParsedLine;

private:
    static constexpr std::int32_t kUnknown = -2;
    std::uint32_t lineCount = 0;
    std::int32_t* blockEnds = nullptr;   // lineCount * kBlockScanKinds, made on first use
    ParsedLine** parsed = nullptr;       // lineCount, made on first use
};

}  // namespace kestrun
