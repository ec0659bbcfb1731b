// Probing and filling the cache of name lookups (variable_lookup_cache.h).
#include "variable_lookup_cache.h"

#include <cstring>

namespace kestrun {

namespace {

std::uint32_t hashOf(const Variable* start, const char* name, std::size_t length) {
    // The chain start is mixed in, without its lowest three bits, so that one name in two chains
    // usually lands in different slots.
    std::uint32_t h = 2166136261u ^ static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(start) >> 3);
    for (std::size_t i = 0; i < length; ++i) h = (h ^ static_cast<unsigned char>(name[i])) * 16777619u;
    // Folds high bits down, since only the low bits pick the slot.
    return h ^ (h >> 15);
}

}  // namespace

VariableLookupCache::Entry& VariableLookupCache::slotFor(const Variable* start, const char* upperName,
                                                         std::size_t length, bool global, bool& current) {
    // One slot per hash (kEntries is a power of two), so a colliding name simply overwrites the
    // entry.
    Entry& e = entries[hashOf(start, upperName, length) & (kEntries - 1)];
    // Generations start at 1 and an empty entry has 0, so a zeroed entry is never current.
    current = e.generation == (global ? globalGeneration : generation) && e.global == global && e.start == start &&
              e.length == length && std::memcmp(e.name, upperName, length) == 0;
    return e;
}

void VariableLookupCache::remember(Entry& e, const Variable* start, const char* upperName, std::size_t length,
                                   bool global, Variable* found) {
    e.start = start;
    e.global = global;
    e.generation = global ? globalGeneration : generation;
    // The caller keeps length within kNameMax; longer names are never remembered.
    e.length = static_cast<std::uint8_t>(length);
    std::memcpy(e.name, upperName, length);
    e.found = found;
}

}  // namespace kestrun
