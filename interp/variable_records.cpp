// Spare Variable records (variable_records.h).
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

}  // namespace

VariableRecords::~VariableRecords() {
    for (int i = 0; i < spareCount; ++i) std::free(spares[i]);
}

Variable* VariableRecords::take() {
    if (spareCount == 0) return static_cast<Variable*>(std::calloc(1, sizeof(Variable)));
    Variable* record = spares[--spareCount];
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

}  // namespace kestrun
