// Spare Variable records. A subroutine call makes a record for its scope head and for each
// parameter and frees them all when it returns; handing freed records to the next call instead of
// the C library spares an allocation and a release per record. Records come back zeroed, as from
// calloc, and any record may still be released with std::free: spares are plain heap blocks.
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

private:
    Variable* spares[kSparesMax] = {};
    int spareCount = 0;
};

}  // namespace kestrun
