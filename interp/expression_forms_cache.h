// The cache of read expression texts (expression_forms.h) that the interpreter holds.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kestrun {

struct ExpressionForm;

// The forms of the texts evaluated lately, one per hashed slot.
struct ExpressionFormCache {
    static constexpr int kSlots = 256;  // a power of two

    ExpressionFormCache() = default;
    ExpressionFormCache(const ExpressionFormCache&) = delete;
    ExpressionFormCache& operator=(const ExpressionFormCache&) = delete;
    ~ExpressionFormCache();

    // The form of text (hash its hashText), read now when its slot held another text; null when the text has no form,
    // or its slot holds a form that is running (a form is never replaced while it runs), or memory
    // runs out.
    ExpressionForm* formFor(const char* text, std::size_t length, std::uint32_t hash);

    ExpressionForm** slots = nullptr;   // kSlots, made on first use
};

}  // namespace kestrun
