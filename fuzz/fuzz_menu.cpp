// The menu resource reader on arbitrary bytes: it must never read outside them, and a menu it
// accepts must be safe to walk and release.
#include <cstddef>
#include <cstdint>

#include "platform/window/menu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFF) return 0;
    PlatformMenu* menu = ParseMenu(data, uint32_t(size));
    if (!menu) return 0;
    int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; i++) {
        PlatformMenu* sub = GetSubMenu(menu, i);
        if (sub) GetMenuItemCount(sub);
    }
    DestroyMenu(menu);
    return 0;
}
