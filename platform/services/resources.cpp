/*
 * Looks resources up by a linear scan of one table: the compiled-in one, or the one
 * SetResourceTable installed, which FindResourceBytes prefers until it is reset with nullptr.
 * BuiltinResources returns the compiled-in table even while an override is in place.
 */
#include "platform/services/resources.h"

// The table the resource compiler writes: kBuiltinResources and kBuiltinResourceCount.
extern const ResourceEntry kBuiltinResources[];
extern const uint32_t kBuiltinResourceCount;

namespace {
const ResourceEntry* overrideTable;
uint32_t overrideCount;
}  // namespace

const uint8_t* FindResourceBytes(uint16_t type, uint16_t id, uint32_t* size) {
    const ResourceEntry* table = overrideTable ? overrideTable : kBuiltinResources;
    uint32_t count = overrideTable ? overrideCount : kBuiltinResourceCount;
    // The first entry matching both type and id wins. A miss stores size 0 and returns nullptr.
    for (uint32_t i = 0; i < count; i++) {
        if (table[i].type == type && table[i].id == id) {
            if (size) *size = table[i].size;
            return table[i].bytes;
        }
    }
    if (size) *size = 0;
    return nullptr;
}

const ResourceEntry* BuiltinResources(uint32_t* count) {
    *count = kBuiltinResourceCount;
    return kBuiltinResources;
}

void SetResourceTable(const ResourceEntry* table, uint32_t count) {
    overrideTable = table;
    overrideCount = table ? count : 0;
}
