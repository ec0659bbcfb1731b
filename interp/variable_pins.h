// The variables that running statements hold. A statement that keeps a Variable (or storage
// inside one) across work that can run program code pins it; DELETE and FREEPOINTER refuse a
// pinned variable, and a record or label that holds one, with error 21, as they refuse a variable
// that a parameter of an active call shares. Pins form a stack: every dispatched statement
// releases the pins taken while it ran when it ends, so a statement holds its variables exactly
// as long as it runs.
#pragma once
#include <cstddef>

namespace kestrun {

struct Variable;

struct VariablePins {
    using Mark = std::size_t;

    VariablePins() = default;
    VariablePins(const VariablePins&) = delete;
    VariablePins& operator=(const VariablePins&) = delete;
    ~VariablePins();

    // Pins v until the pins are released down to a mark taken before; a null v is ignored. The
    // stack grows only when a depth of nesting needs more room than any before, and is kept.
    // False (v not pinned) when memory runs out.
    bool pin(const Variable* v);
    // The current top, to be given to release.
    Mark mark() const { return count; }
    // Releases every pin taken after m.
    void release(Mark m) {
        if (m < count) count = m;
    }
    // Releases every pin (the start and end of a run).
    void clear() { count = 0; }

    // Calls fn(v) for every pinned variable. A pinned variable cannot be destroyed, so it may be
    // read through.
    template <typename Fn>
    void forEach(Fn fn) const {
        forEachBelow(count, fn);
    }
    // The same for the pins taken before mark m: those of the statements that were already
    // running when m was taken.
    template <typename Fn>
    void forEachBelow(Mark m, Fn fn) const {
        for (std::size_t i = 0; i < m && i < count; ++i) fn(items[i]);
    }

    const Variable** items = nullptr;
    std::size_t count = 0;
    std::size_t capacity = 0;
};

// Releases, when it goes, every pin taken while it lived.
class PinScope {
public:
    explicit PinScope(VariablePins& pins) : pins_(pins), mark_(pins.mark()) {}
    PinScope(const PinScope&) = delete;
    PinScope& operator=(const PinScope&) = delete;
    ~PinScope() { pins_.release(mark_); }
    // Releases the pins taken since construction at once (more may be taken and released later).
    void releaseNow() { pins_.release(mark_); }

private:
    VariablePins& pins_;
    VariablePins::Mark mark_;
};

}  // namespace kestrun
