// Expressions turned once into a compact postfix form. An expression text made only of numbers,
// constant tokens, plain names (one of them may carry one plain index, "a[i]" or "a[3]"),
// parentheses, signs and the binary operators is compiled the first
// time it is evaluated; later evaluations of the same text run the compiled form with no text
// read again, and each name keeps the Variable it was last found as until a chain changes
// (variable_lookup_cache.h). The compiled form gives a value only when every name is a plain
// numeric variable and no operator fails; otherwise the text is evaluated as always, so calls,
// strings, errors and everything a program could see go the usual way.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kestrun {

struct Variable;

// A plain variable name, or a plain element "name[index]" (the index a plain name or decimal
// digits), at [offset, offset + length) of the text that holds it, and the Variables its names
// were found as, valid while the chains generation is the one recorded (0: not looked up yet).
struct NameBinding {
    std::uint8_t offset;
    std::uint8_t length;
    std::uint8_t open;            // an element: the position of "[" in the name; else 0
    bool indexIsNumber;           // an element whose index is digits
    std::int64_t indexNumber;     // those digits' value
    std::uint64_t generation;
    Variable* variable;           // the variable, or the array of an element
    Variable* indexVariable;      // the variable an index name designates
    // A plain name found while the current scope was the parameters of a subroutine made from
    // the template scopeParameters and globalGeneration was scopeGlobalGeneration (null: not
    // so found): as parameter scopePosition (from 1) of that scope, or (scopePosition 0) outside
    // it, among the built-in variables or the globals. While no chain has changed since, in any
    // later scope of that shape the name is the same parameter, or the same variable outside
    // the scope (Kestrun::ScopeShape).
    const Variable* scopeParameters;
    std::uint64_t scopeGlobalGeneration;
    std::uint8_t scopePosition;
};

// Fills b for the name or element text [name, name + length) that starts offset bytes into its
// text; false when it is neither a plain name nor a plain element.
bool prepareBinding(NameBinding& b, const char* name, std::size_t length, std::size_t offset);

struct CompiledExpressionCache {
    static constexpr int kEntries = 512;           // a power of two
    static constexpr std::size_t kTextMax = 95;    // longer texts are not compiled
    static constexpr int kCodeMax = 31;
    static constexpr int kNamesMax = 8;

    enum class Form : std::uint8_t { Empty, Compiled, TextOnly };
    // Call: the subroutine named by binding index, with the operatorCode values on top of the
    // stack as its arguments (compiled only on request, for pure_subroutines.h).
    enum class Op : std::uint8_t { Number, Constant, Name, Negate, Operator, Call };

    struct Instruction {
        Op op;
        std::uint8_t operatorCode;  // Operator: the evaluator's one-byte operator code
        std::uint16_t index;        // Constant: ConstantTable index; Name: binding index
        double number;              // Number: the literal's value
    };

    using NameBinding = kestrun::NameBinding;

    // One operation of the step form: slot result = slot a operatorCode slot b, or, for
    // operatorCode kNegateStep, result = -a.
    struct Step {
        std::uint8_t operatorCode;
        std::uint8_t a, b, result;
    };
    static constexpr std::uint8_t kNegateStep = 0;  // no operator of the evaluator has code 0
    static constexpr int kSlotsMax = kNamesMax + kCodeMax;

    struct Entry {
        Form form;
        std::uint8_t length;
        std::uint8_t codeLength;
        std::uint8_t nameCount;
        char text[kTextMax + 1];
        Instruction code[kCodeMax];
        NameBinding names[kNamesMax];
        // The code again as steps over a frame of slots, for evaluation (made by compileExpression
        // when the code holds no call): slot i < nameCount holds name i's value, the next
        // constantCount slots the constants constantIndex, the next numberCount slots numbers,
        // and the rest the results of steps. The value is slot resultSlot.
        bool hasSteps;
        std::uint8_t stepCount;
        std::uint8_t constantCount;
        std::uint8_t numberCount;
        std::uint8_t resultSlot;
        std::uint16_t constantIndex[kCodeMax];
        double numbers[kCodeMax];
        Step steps[kCodeMax];
        // The frame of slots an evaluation works in, its numbers' slots filled once when the steps
        // are made: an evaluation calls nothing that could evaluate the same entry again.
        double frame[kSlotsMax];
    };

    CompiledExpressionCache() = default;
    CompiledExpressionCache(const CompiledExpressionCache&) = delete;
    CompiledExpressionCache& operator=(const CompiledExpressionCache&) = delete;
    ~CompiledExpressionCache();

    // The entry that holds text (length bytes, at most kTextMax, hash its hashText), compiled
    // now when it held another text; null when the table cannot be allocated.
    Entry* entryFor(const char* text, std::size_t length, std::uint32_t hash);

    Entry* entries = nullptr;  // kEntries, allocated on first use
};

// Compiles text (length bytes) into e, which keeps a copy of the text; false when the text is
// longer than kTextMax or has no compiled form (e then holds no usable code). withCalls also
// takes calls "name(arguments)" at the top level of the text, each argument an expression of
// this form with no call (Op::Call).
bool compileExpression(CompiledExpressionCache::Entry& e, const char* text, std::size_t length, bool withCalls = false);

}  // namespace kestrun
