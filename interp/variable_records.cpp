// Spare Variable records and storage blocks (variable_records.h).
#include "variable_records.h"

#include <cstdlib>
#include <cstring>

#include "kestrun.h"

namespace kestrun {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeepSpares = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kKeepSpares = false;
#else
constexpr bool kKeepSpares = true;
#endif
#else
constexpr bool kKeepSpares = true;
#endif

// The spare list of storage blocks of bytes bytes: 0 for 4, 1 for 8, -1 for none.
int storageClass(std::size_t bytes) { return bytes == 4 ? 0 : bytes == 8 ? 1 : -1; }

}  // namespace

// Each loop is bounded by its count, so slots never filled are not touched.
VariableRecords::~VariableRecords() {
    for (SpareScopes& kept : scopeSpares)
        for (int i = 0; i < kept.count; ++i) discardScope(kept.heads[i]);
    for (int i = 0; i < spareCount; ++i) std::free(spares[i]);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < storageSpareCount[c]; ++i) std::free(storageSpares[c][i]);
}

void* VariableRecords::takeStorage(std::size_t bytes) {
    const int c = storageClass(bytes);
    // Sizes other than 4 and 8, or a class with no spares, go to calloc; a request for 0 bytes
    // asks for 1.
    if (c < 0 || storageSpareCount[c] == 0) return std::calloc(bytes ? bytes : 1, 1);
    void* block = storageSpares[c][--storageSpareCount[c]];
    // A spare still holds what its last owner wrote, so it is zeroed to match calloc.
    std::memset(block, 0, bytes);
    return block;
}

void VariableRecords::giveStorage(void* block, std::size_t bytes) {
    if (!block) return;
    const int c = storageClass(bytes);
    // Once a size class holds 256 spares, further blocks of that size are freed.
    if (!kKeepSpares || c < 0 || storageSpareCount[c] >= kSparesMax) {
        std::free(block);
        return;
    }
    storageSpares[c][storageSpareCount[c]++] = block;
}

Variable* VariableRecords::take() {
    if (spareCount == 0) return static_cast<Variable*>(std::calloc(1, sizeof(Variable)));
    Variable* record = spares[--spareCount];
    // A spare record keeps its old links and flags, so it is cleared like a fresh calloc.
    std::memset(record, 0, sizeof(Variable));
    return record;
}

void VariableRecords::give(Variable* record) {
    if (!record) return;
    if (!kKeepSpares || spareCount >= kSparesMax) {
        std::free(record);
        return;
    }
    spares[spareCount++] = record;
}

Variable* VariableRecords::takeScope(const Variable* parameters) {
    for (SpareScopes& kept : scopeSpares)
        if (kept.parameters == parameters && kept.count > 0) return kept.heads[--kept.count];
    return nullptr;
}

bool VariableRecords::keepScope(const Variable* parameters, Variable* head) {
    if (!kKeepSpares || !parameters || !head) return false;
    SpareScopes* slot = nullptr;
    for (SpareScopes& kept : scopeSpares)
        if (kept.parameters == parameters) slot = &kept;
    if (!slot) {
        // A template's first scope takes a free place, or the next place in turn from another.
        for (SpareScopes& kept : scopeSpares)
            if (!slot && kept.count == 0) slot = &kept;
        if (!slot) {
            // With all four slots in use, the slot to reuse rotates 0, 1, 2, 3, 0; its previous
            // template's scopes are freed, since a slot holds one template.
            slot = &scopeSpares[nextScopeSlot];
            nextScopeSlot = (nextScopeSlot + 1) % kScopeTemplates;
            for (int i = 0; i < slot->count; ++i) discardScope(slot->heads[i]);
            slot->count = 0;
        }
        slot->parameters = parameters;
    }
    // At most 64 scopes per template; the next is refused and the caller frees it.
    if (slot->count >= kScopesPerTemplate) return false;
    slot->heads[slot->count++] = head;
    return true;
}

void VariableRecords::discardScope(Variable* head) {
    for (Variable* v = head; v;) {
        Variable* next = v->next;
        // Borrowed storage is a caller's, and an array's data may point inside its block, so only
        // owned, non-array storage is freed.
        if (v->count && !v->isBorrowed && !v->isArray) std::free(v->data);
        std::free(v);
        v = next;
    }
}

}  // namespace kestrun
