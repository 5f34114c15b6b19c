// The canvas-to-buffer copy. See present.h.
#include "platform/native/present.h"

#include <cstring>

namespace {

// The position of the mask's lowest set bit: 0xFF00 gives 8, 0xFF0000 gives 16, and a zero mask
// gives 0.
int ShiftOf(uint32_t mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        shift++;
    }
    return shift;
}

}  // namespace

// Clips the area to the canvas, then to the buffer's window over the canvas. Origin (100, 50), a
// 200 x 100 buffer and a whole 400 x 400 canvas give r = (100, 50, 300, 150), returned as (0, 0,
// 200, 100).
Rect CopyCanvasToBuffer(const Canvas* canvas, const Rect& area, int32_t originX, int32_t originY,
                        uint8_t* buffer, int32_t width, int32_t height, int32_t stride, PixelMasks masks) {
    if (!canvas || !canvas->pixels || !buffer) return {};
    Rect r = IntersectRects(area, {0, 0, canvas->width, canvas->height});
    r = IntersectRects(r, {originX, originY, originX + width, originY + height});
    if (RectEmpty(r)) return {};
    int32_t w = r.right - r.left;
    const uint32_t* from = canvas->pixels + size_t(r.top) * size_t(canvas->width) + r.left;
    uint8_t* to = buffer + size_t(r.top - originY) * size_t(stride) + size_t(r.left - originX) * 4;
    bool same =
        masks.red == kCanvasMasks.red && masks.green == kCanvasMasks.green && masks.blue == kCanvasMasks.blue;
    int rs = ShiftOf(masks.red), gs = ShiftOf(masks.green), bs = ShiftOf(masks.blue);
    for (int32_t y = r.top; y < r.bottom; y++, from += canvas->width, to += stride) {
        // Rows in the canvas's own order copy whole; other masks are rebuilt pixel by pixel.
        if (same) {
            std::memcpy(to, from, size_t(w) * 4);
            continue;
        }
        auto* row = reinterpret_cast<uint32_t*>(to);
        for (int32_t x = 0; x < w; x++) {
            uint32_t c = from[x];
            // Each 8-bit channel moves to its mask's position and alpha is dropped; masks 0xFF,
            // 0xFF00, 0xFF0000 swap red and blue.
            row[x] = ((c >> 16 & 0xFF) << rs) | ((c >> 8 & 0xFF) << gs) | ((c & 0xFF) << bs);
        }
    }
    return {r.left - originX, r.top - originY, r.right - originX, r.bottom - originY};
}
