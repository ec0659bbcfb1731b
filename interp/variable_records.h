// Spare Variable records and small storage blocks. A subroutine call makes a record for its scope
// head and for each parameter, and storage for each parameter, and frees them all when it returns;
// handing freed records and blocks to the next call instead of the C library spares an allocation
// and a release per record and per number. Records and blocks come back zeroed, as
// from calloc, and any of them may still be released with std::free: spares are plain heap blocks.
// Sanitizer builds keep no spares, so that a record used after its release is still caught.
#pragma once
#include <cstddef>

namespace kestrun {

struct Variable;

struct VariableRecords {
    static constexpr int kSparesMax = 256;

    VariableRecords() = default;
    VariableRecords(const VariableRecords&) = delete;
    VariableRecords& operator=(const VariableRecords&) = delete;
    ~VariableRecords();

    // A zeroed record, or null when memory runs out.
    Variable* take();
    // Keeps record (no longer linked anywhere) for a later take, or frees it. Null is ignored.
    void give(Variable* record);

    // Zeroed storage of bytes bytes (at least 1), or null when memory runs out. Blocks of 4 and
    // 8 bytes (a parameter's number) come from the spares kept by giveStorage.
    void* takeStorage(std::size_t bytes);
    // Keeps block, which holds at least bytes bytes, for a later takeStorage of that size, or
    // frees it. Null is ignored.
    void giveStorage(void* block, std::size_t bytes);

    // Whole parameter scopes (a head record and its parameters with their storage, linked as a
    // call made them) kept by keepScope for the next call of a subroutine with the parameter
    // template parameters: takeScope hands one back as it was kept (the caller checks it against
    // the template and resets it), or null. keepScope is false when it keeps nothing (the caller
    // then frees the scope). discardScope frees a scope's records and storage.
    Variable* takeScope(const Variable* parameters);
    bool keepScope(const Variable* parameters, Variable* head);
    static void discardScope(Variable* head);

private:
    static constexpr int kScopeTemplates = 4;
    static constexpr int kScopesPerTemplate = 64;
    struct SpareScopes {
        const Variable* parameters;
        int count;
        Variable* heads[kScopesPerTemplate];
    };

    Variable* spares[kSparesMax] = {};
    int spareCount = 0;
    SpareScopes scopeSpares[kScopeTemplates] = {};
    int nextScopeSlot = 0;
    // Spare storage blocks: [0] of 4 bytes, [1] of 8 bytes.
    void* storageSpares[2][kSparesMax] = {};
    int storageSpareCount[2] = {};
};

}  // namespace kestrun
