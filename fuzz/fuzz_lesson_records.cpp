// The lesson record walk on arbitrary bytes: it must stay inside the buffer, move forward, and
// hand out texts that end at a 0 inside the buffer. Each text then goes through the display
// conversion, as the layout would take it.
#include <cstdint>
#include <cstdlib>

#include "content/lettercode.h"
#include "content/records.h"
#include "shell/app_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFF) return 0;
    uint32_t length = uint32_t(size);
    App.FontAsciiBase = size % 3 == 0 ? 97 : size % 3 == 1 ? 224 : 1488;
    App.Flags = size & 1 ? kFlagReverse : 0;
    LessonRecord r;
    uint32_t offset = 0;
    int rc;
    while ((rc = NextLessonRecord(data, length, offset, &r)) == kWalkRecord) {
        if (r.offset != offset || r.next <= offset || r.next > length) std::abort();
        if (r.kind == kRecordText || r.kind == kRecordLink ||
            (r.kind == kRecordSkipped && r.linkId == 0 && r.second != 0)) {
            if (r.textOffset < offset + 2 || r.textOffset + r.textLength >= length) std::abort();
            if (data[r.textOffset + r.textLength] != 0 || r.next != r.textOffset + r.textLength + 1)
                std::abort();
        }
        if ((r.kind == kRecordLink) != (r.linkId != 0)) std::abort();
        if (r.kind == kRecordRule) (void)RuleWidth(r.second, uint16_t(size));
        ConvBuffer.alefOverride = IsHebrewStyle(r.styleFlags) ? App.FontAsciiBase : 97;
        char16_t* chars = ConvertForDisplay(data + r.textOffset, &ConvBuffer, int32_t(r.textLength));
        if (!chars || chars[r.textLength] != 0) std::abort();
        ConvBuffer.alefOverride = 97;
        offset = r.next;
    }
    if (rc == kWalkEnd && data[offset] != 0) std::abort();
    return 0;
}
