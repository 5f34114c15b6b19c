// Compiled dialog templates on arbitrary bytes: the reader must stay inside its input, and whatever
// it accepts must encode back to exactly the bytes it read (nothing left over, nothing invented).
// The program's own dialogs go through the same check once at start.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/window/dialog.h"

namespace {

void CheckRoundTrip(const uint8_t* data, size_t size) {
    DialogTemplate* tpl = ParseDialogTemplate(data, uint32_t(size));
    if (!tpl) return;
    uint32_t need = EncodeDialogTemplate(tpl, nullptr, 0);
    if (need != size) std::abort();
    std::vector<uint8_t> again(need);
    if (EncodeDialogTemplate(tpl, again.data(), need) != need) std::abort();
    if (std::memcmp(again.data(), data, size) != 0) std::abort();
    FreeDialogTemplate(tpl);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    for (uint16_t id : {103, 105, 115, 118}) {
        DialogTemplate* tpl = LoadDialogTemplate(id);
        if (!tpl) continue;
        uint32_t need = EncodeDialogTemplate(tpl, nullptr, 0);
        std::vector<uint8_t> bytes(need);
        EncodeDialogTemplate(tpl, bytes.data(), need);
        FreeDialogTemplate(tpl);
        CheckRoundTrip(bytes.data(), bytes.size());
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu) return 0;
    CheckRoundTrip(data, size);
    return 0;
}
