// Lines that run without their statement being parsed or dispatched. The commonest lines of a
// loop body (a numeric assignment, the step of a counted loop, a block IF and a single-line IF
// over a numeric condition) are worked out once into a direct form the first time they are
// parsed. Each time the line runs, the direct form checks that everything is as the general path
// would find it (the names are plain numeric variables, the element is in range, no operator
// fails); only then does it act, and it acts exactly as the statement's handler would. When any
// check fails it changes nothing and the line runs the general way, so that path alone produces
// every error and every unusual case.
#pragma once
#include <cstddef>
#include <cstdint>

#include "compiled_expressions.h"
#include "compiled_strings.h"

namespace kestrun {

struct Variable;

struct FastLineCache {
    enum class Kind : std::uint8_t { Assign, Append, StoreString, LoopStep, BlockIf, SingleIf, Return };

    struct Line {
        const char* source;   // the LineTable text this form was made from
        Kind kind;
        // Assign: the target, a plain name or a plain element. Append, StoreString: a plain name.
        // LoopStep: the loop variable. Return: the plain name whose value is returned.
        char targetText[72];
        NameBinding target;
        // Assign: the value, a compiled expression or a number literal. Return: a literal INT.
        bool literal;
        std::int64_t literalInteger;  // the literal read with automatic base
        double literalReal;           // the literal read as a decimal real
        std::int64_t literalInt64;    // the literal read as a decimal INT64
        std::int64_t literalUInt64;   // the literal read as a decimal UINT64
        // The code the line's statement has (what a run loop reads back after the line).
        std::uint16_t code;
        // Return: whether a value is returned, and whether it is the plain name; else the value
        // is literalInteger when literal is set, or the compiled expression or, when the
        // expression has no compiled form, the text valueText evaluated as the general path
        // evaluates it.
        bool returnsValue;
        bool returnsName;
        bool compiledValue;
        std::uint16_t valueLength;
        std::uint32_t valueHash;  // hashText of valueText
        char valueText[256];
        // Assign: the value. BlockIf, SingleIf: the condition.
        CompiledExpressionCache::Entry expression;
        // Append ("name = name + operand"): the operand joined to the string. StoreString
        // ("name = function"): the string function whose result the string takes. Owned.
        StringTerm* stringOperand;
        // BlockIf, SingleIf: a comparison of two string operands in their direct form (owned).
        StringComparison* stringCondition;
        // BlockIf, SingleIf: a condition with no other form, evaluated the general way when
        // everything it calls is a string function and every name it reads is a variable, so
        // that the general path may compute it again with the same outcome.
        bool pureCondition;
        std::uint16_t conditionLength;
        char conditionText[256];
        // SingleIf: the statement after THEN when it has a direct form of its own (an
        // assignment or a Return),
        // its text for running it the general way, and whether the line has an ELSE part.
        Line* inner;
        bool hasElse;
        std::uint16_t innerLength;
        char innerText[256];
    };

    FastLineCache() = default;
    FastLineCache(const FastLineCache&) = delete;
    FastLineCache& operator=(const FastLineCache&) = delete;
    ~FastLineCache() { clear(); }

    // Forgets every form; the next use sizes the cache for count lines.
    void reset(std::uint32_t count) {
        clear();
        lineCount = count;
    }
    void clear();

    // The direct form of line index made from text source, or null.
    Line* formOf(std::uint32_t index, const char* source) const {
        if (!forms || index >= lineCount) return nullptr;
        Line* l = forms[index];
        return l && l->source == source ? l : nullptr;
    }
    // True when line index was worked out already (with or without a direct form).
    bool known(std::uint32_t index) const { return index >= lineCount || (decided && decided[index]); }
    // Records the outcome for line index: form (owned from here on) or null for none.
    void remember(std::uint32_t index, Line* form);

private:
    std::uint32_t lineCount = 0;
    Line** forms = nullptr;          // lineCount, made on first use
    std::uint8_t* decided = nullptr;  // lineCount, made on first use
};

}  // namespace kestrun
