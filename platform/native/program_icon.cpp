// The program's icon. See program_icon.h.
#include "platform/native/program_icon.h"

#include <cstdlib>

#include "platform/draw/gdi.h"
#include "platform/services/resources.h"
#include "platform/window/window.h"

// Parses the resource's bitmap, draws it onto a temporary canvas and reads each pixel back. *width
// and *height are written only when pixels are returned.
uint32_t* LoadProgramIcon(int32_t* width, int32_t* height) {
    constexpr uint16_t kProgramIcon = 101;
    constexpr Colour kSeeThrough = Rgb(255, 0, 255);
    uint32_t size = 0;
    const uint8_t* bytes = FindResourceBytes(RT_GROUP_ICON, kProgramIcon, &size);
    PlatformBitmap* bitmap = bytes ? ParseBitmap(bytes, size) : nullptr;
    if (!bitmap) return nullptr;
    int32_t w = 0, h = 0;
    BitmapSize(bitmap, &w, &h);
    Canvas* canvas = CreateCanvas(w, h);
    DeviceContext* dc = canvas ? CreateDeviceContext(canvas, 0, 0, nullptr) : nullptr;
    auto* pixels = dc ? static_cast<uint32_t*>(malloc(size_t(w) * size_t(h) * 4)) : nullptr;
    if (pixels) {
        DrawBitmap(dc, bitmap, {0, 0, w, h}, {0, 0, w, h});
        for (int32_t y = 0; y < h; y++)
            for (int32_t x = 0; x < w; x++) {
                Colour c = CanvasPixel(canvas, x, y);
                // The fuchsia key colour becomes fully transparent 0; every other pixel gets alpha
                // 0xFF.
                pixels[size_t(y) * size_t(w) + size_t(x)] = c == kSeeThrough ? 0 : 0xFF000000u | c;
            }
        *width = w;
        *height = h;
    }
    // Runs on success and failure alike, releasing everything but the returned pixels.
    DestroyDeviceContext(dc);
    DestroyCanvas(canvas);
    DeleteBitmap(bitmap);
    return pixels;
}
