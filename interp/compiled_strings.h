// String operands and string comparisons read once into a direct form. The operands a loop
// body compares and appends most are a string literal, a plain STRING variable, and MID, LEFT,
// RIGHT or CHR of those with numeric arguments. Their direct form computes them with no text
// read again, no statement built and no handler dispatched, and leaves behind exactly what the
// evaluator leaves: each function's result in SYSTEM_STRING0, each variable addressed as its
// lookup addresses it. Whenever anything is not as plain as that (a name that is no single
// STRING, an argument the function would refuse, a number out of range) a run gives up before
// doing anything the general path would not do too, and the caller evaluates the text the
// general way, which produces every error.
#pragma once
#include <cstddef>
#include <cstdint>

#include "compiled_expressions.h"

namespace kestrun {

class Kestrun;

struct StringTerm {
    enum class Kind : std::uint8_t { Literal, Variable, Mid, Left, Right, Chr };
    static constexpr std::size_t kLiteralMax = 63;
    static constexpr std::size_t kNameMax = 63;

    Kind kind;
    // Literal, and a function's text argument when it is a literal.
    bool textIsLiteral;
    std::uint8_t literalLength;
    char literal[kLiteralMax + 1];
    // Variable, and a function's text argument when it is a variable: a plain name.
    char nameText[kNameMax + 1];
    NameBinding name;
    // The numeric arguments of a function (CHR: the code; MID: start and, optionally, length;
    // LEFT and RIGHT: the count).
    std::uint8_t numberCount;
    CompiledExpressionCache::Entry numbers[2];
};

struct StringComparison {
    StringTerm left;
    StringTerm right;
    unsigned char op;  // the evaluator's one-byte comparison code
};

// Reads the text [begin, end) as one string operand; false when it is none of the plain forms.
bool compileStringTerm(StringTerm& t, const char* begin, const char* end);
// The same into a term of its own (the caller frees it), or null.
StringTerm* compileStringOperand(const char* begin, const char* end);

// The single STRING variable (not SYSTEM_STRING0) of at least capacity bytes that the plain name
// b (in text) designates now, addressed as a lookup of its name addresses it: the whole string.
// Null, with nothing addressed, when the name designates nothing of the kind.
Variable* addressSingleString(Kestrun& k, NameBinding& b, const char* text, std::uint32_t capacity);

// Reads the text [begin, end) as "operand comparison operand"; false when it is not that.
bool compileStringComparison(StringComparison& c, const char* begin, const char* end);

// A computed operand: its characters (no zero byte among them) and their count.
struct StringValue {
    const char* text;
    std::size_t length;
};

// Computes t as the evaluator would, into value. A function's result is left in SYSTEM_STRING0
// (and value points there) as its handler leaves it; with intoResult false it is only given (value
// points into its source), for a caller that writes all of SYSTEM_STRING0 that the result would
// have covered. False when the general path must compute the operand: nothing was done then
// that computing it again the general way does not redo.
bool runStringTerm(Kestrun& k, StringTerm& t, StringValue& value, bool intoResult = true);

// Computes the comparison c as the evaluator would (1 or 0 into result); false as for
// runStringTerm.
bool runStringComparison(Kestrun& k, StringComparison& c, double& result);

}  // namespace kestrun
