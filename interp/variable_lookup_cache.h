// Where names were last found in the variable chains. Finding a name walks a chain from its start;
// the cache remembers the outcome (the Variable, or that the name is not there) per chain start
// and name, so that a name used again costs one hashed probe instead of the walk. Every change to
// a chain (a variable created, linked, unlinked or freed) calls chainsChanged(), which makes every
// remembered outcome stale at once. A subroutine's scope switched in or out, made or freed
// changes only the current scope's chain: scopesSwitched() makes the outcomes in the current
// chain stale and keeps those in the globals' chain, so that a global name (a subroutine called
// at every depth of a recursion) is walked to once, not once per call.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kestrun {

struct Variable;

struct VariableLookupCache {
    static constexpr int kEntries = 256;      // a power of two
    static constexpr std::size_t kNameMax = 31;  // longer names are walked, never cached

    struct Entry {
        const Variable* start;     // the chain searched
        std::uint64_t generation;  // chains generation it was found in; 0: empty
        bool global;               // found in the globals' chain, current with globalGeneration
        std::uint8_t length;
        char name[kNameMax];       // upper case
        Variable* found;           // null: the name is not in the chain
    };

    // Makes every entry stale. The counts never wrap round in the life of a process.
    void chainsChanged() {
        ++generation;
        ++globalGeneration;
    }
    // Makes the entries of every chain but the globals' stale.
    void scopesSwitched() { ++generation; }

    // The entry for the chain start and the upper-case name [name, name + length), and whether it
    // holds a current outcome; global tells that start is the globals' chain while a subroutine
    // runs. When it does not, the caller walks the chain and calls remember.
    Entry& slotFor(const Variable* start, const char* upperName, std::size_t length, bool global, bool& current);
    void remember(Entry& e, const Variable* start, const char* upperName, std::size_t length, bool global,
                  Variable* found);

    std::uint64_t generation = 1;
    std::uint64_t globalGeneration = 1;
    Entry entries[kEntries] = {};
};

}  // namespace kestrun
