// The index record walk on arbitrary bytes: it must stay inside the buffer, move forward, and stop
// at a style byte of 0 or at the buffer's end.
#include <cstdint>
#include <cstdlib>

#include "content/records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFF) return 0;
    uint32_t length = uint32_t(size);
    IndexRecord r;
    uint32_t offset = 0;
    int rc;
    while ((rc = NextIndexRecord(data, length, offset, &r)) == kWalkRecord) {
        if (r.offset != offset || r.style == 0 || r.textOffset != offset + 4) std::abort();
        if (r.textOffset + r.textLength >= length || data[r.textOffset + r.textLength] != 0) std::abort();
        if (r.next != offset + kIndexRecordOverhead + r.textLength) std::abort();
        if (IsIndexLeaf(r.id) && IsIndexSection(r.id)) std::abort();
        if (r.id != uint16_t(data[offset] | data[offset + 1] << 8) || r.level != data[offset + 3])
            std::abort();
        offset = r.next;
    }
    if (rc == kWalkEnd && (offset + 2 >= length || data[offset + 2] != 0)) std::abort();
    return 0;
}
