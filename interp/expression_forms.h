// Expression texts read once into their levels' tokens. The evaluator works on a text by
// evaluating its innermost parenthesised level, writing markers for the results in its place and
// going on until the whole text is one level. Where that reading depends on the text alone (every
// level reads without a fault and its markers fit its place), the levels and their tokens are the
// same every time; a form keeps them, with a copy of every name and string they point at, and
// later evaluations of the same text run the tokens level after level with no text read again.
// What runs is the evaluator's own level code (Kestrun::runLevel), in the same order, so calls,
// strings, names and errors behave as they always do; only a parenthesised level of plain
// numeric reads (the arguments of a call, say) runs through its compiled form when it has one
// and that form gives its value.
#pragma once
#include <cstddef>
#include <cstdint>

#include "compiled_expressions.h"
#include "expression_forms_cache.h"
#include "expression_internal.h"

namespace kestrun {

struct ExpressionForm {
    static constexpr std::size_t kTextMax = 255;   // longer texts get no form
    static constexpr int kLevelsMax = 16;
    static constexpr int kTokensMax = 96;
    static constexpr int kBindingsMax = 24;
    static constexpr std::size_t kCopiesMax = 640;

    struct Level {
        std::uint16_t firstToken;
        std::uint16_t tokenCount;
        std::uint8_t resultCount;   // the values the level gives (markers it leaves)
        std::uint8_t firstMarker;   // the placeholder number of its first value
        // A parenthesised level whose text has a compiled form that gives the one number the
        // level gives: that text (in copies, compiledLength bytes, 0 for none) and its hash.
        std::uint16_t compiledOffset;
        std::uint8_t compiledLength;
        std::uint32_t compiledHash;
    };

    std::uint32_t length;
    char text[kTextMax + 1];
    bool usable;                   // the text has a form (else only the text is kept)
    int levelCount;
    int tokenCount;
    int bindingCount;
    std::size_t copiedBytes;
    int busy;                      // evaluations of this form now running
    Level levels[kLevelsMax];      // in evaluation order; the last is the whole text
    LevelToken tokens[kTokensMax];
    NameBinding bindings[kBindingsMax];
    char copies[kCopiesMax];       // the names, strings and markers the tokens point at
};

// Reads text (length bytes) into form; false when the text has no form.
bool compileExpressionForm(ExpressionForm& form, const char* text, std::size_t length);

}  // namespace kestrun
