// The dialog template reader on arbitrary bytes: it must never read outside them, and a template it
// accepts must hold terminated strings within its counts and encode back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/window/dialog.h"

namespace {

size_t Length(const char16_t* s) {
    size_t n = 0;
    while (s[n]) n++;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x20000) return 0;
    DialogTemplate* tpl = ParseDialogTemplate(data, uint32_t(size));
    if (!tpl) return 0;
    size_t chars = Length(tpl->caption) + Length(tpl->fontFace);
    for (uint32_t i = 0; i < tpl->itemCount; i++)
        chars += Length(tpl->items[i].className) + Length(tpl->items[i].text);
    if (chars > size) std::abort();
    // What was read writes back to exactly the bytes it came from.
    uint32_t need = EncodeDialogTemplate(tpl, nullptr, 0);
    if (need != size) std::abort();
    uint8_t* again = static_cast<uint8_t*>(std::malloc(need));
    if (again) {
        if (EncodeDialogTemplate(tpl, again, need) != need || std::memcmp(again, data, need) != 0)
            std::abort();
        std::free(again);
    }
    FreeDialogTemplate(tpl);
    return 0;
}
