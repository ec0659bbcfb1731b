// The handler of every CommandCode, generated from the keyword table. Codes without a keyword
// are no-ops; handlers not written yet stop the run with error 1; 249 is never a valid code.
#include "kestrun.h"

namespace kestrun {

extern const Kestrun::Handler kHandlerTable[kHandlerCount];
const Kestrun::Handler kHandlerTable[kHandlerCount] = {
#define KESTRUN_HANDLER(code, name) &Kestrun::name,
#include "handler_table.inc"
#undef KESTRUN_HANDLER
};

Statement* Kestrun::CmdNoOp(Statement* st) { return st; }

Statement* Kestrun::CmdNotBuilt(Statement*) {
    errorCode = 1;
    return nullptr;
}

Statement* Kestrun::CmdInvalidCode(Statement*) {
    errorCode = 1;
    return nullptr;
}

namespace {

// The statements that never write into the storage of a program's string: flow statements, the
// string functions (which write only the result variables) and the assignment, which ends the
// string epoch itself when it stores a string. Every other statement ends one when it finishes.
constexpr int kLeavesStrings[] = {
    2, 3, 4, 5, 6, 7, 13,      // FOR NEXT WHILE WEND IF ENDIF GOTO
    20,                        // LET (ends an epoch itself after storing a string)
    41, 42, 43, 44, 45, 52,    // SELECT CASE ENDSELECT GOSUB RETURN DEFAULT
    55, 78, 79,                // ELSE DO UNTIL
    61, 62, 63, 65, 68, 69,    // MID LEFT RIGHT LEN ASC CHR
};

struct StringWriterTable {
    bool writes[kHandlerCount];
    constexpr StringWriterTable() : writes() {
        for (int i = 0; i < kHandlerCount; ++i) writes[i] = true;
        for (int code : kLeavesStrings) writes[code] = false;
    }
};
constexpr StringWriterTable kStringWriters;

}  // namespace

Statement* Kestrun::dispatch(Statement* st) {
#ifdef KESTRUN_STEP_BUDGET
    if (!spendStep()) return nullptr;
#endif
    if (st->code >= kHandlerCount) return CmdInvalidCode(st);
    // The variables the statement pins while it runs are released when it ends.
    const VariablePins::Mark held = pins.mark();
    const bool writesStrings = kStringWriters.writes[st->code];
    if (writesStrings) ++stringLengths.writers;
    Statement* const result = (this->*handlers[st->code])(st);
    if (writesStrings) {
        --stringLengths.writers;
        stringsWritten();
    }
    pins.release(held);
    return result;
}

}  // namespace kestrun
