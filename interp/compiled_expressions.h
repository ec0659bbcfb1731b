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
    enum class Op : std::uint8_t { Number, Constant, Name, Negate, Operator };

    struct Instruction {
        Op op;
        std::uint8_t operatorCode;  // Operator: the evaluator's one-byte operator code
        std::uint16_t index;        // Constant: ConstantTable index; Name: binding index
        double number;              // Number: the literal's value
    };

    using NameBinding = kestrun::NameBinding;

    struct Entry {
        Form form;
        std::uint8_t length;
        std::uint8_t codeLength;
        std::uint8_t nameCount;
        char text[kTextMax + 1];
        Instruction code[kCodeMax];
        NameBinding names[kNamesMax];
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
// longer than kTextMax or has no compiled form (e then holds no usable code).
bool compileExpression(CompiledExpressionCache::Entry& e, const char* text, std::size_t length);

}  // namespace kestrun
