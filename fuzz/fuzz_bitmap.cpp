// The BMP reader behind the bitmap resources on arbitrary bytes: it must never read outside them,
// and a bitmap it accepts must have a sane size and be safe to release.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/draw/gdi.h"
#include "platform/window/window.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFF) return 0;
    PlatformBitmap* bitmap = ParseBitmap(data, uint32_t(size));
    if (!bitmap) return 0;
    int32_t w = 0, h = 0;
    BitmapSize(bitmap, &w, &h);
    if (w <= 0 || h <= 0) std::abort();
    DeleteBitmap(bitmap);
    return 0;
}
