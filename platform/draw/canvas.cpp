/*
 * Each canvas is a heap block of 32-bit pixels stored row after row, width pixels to a row,
 * starting opaque white. Creation and resizing share one pixel limit. Pixels are read back and
 * written to PNG as their low 24 bits, as 8-bit RGB.
 */
#include "platform/draw/canvas.h"

#include <png.h>

#include <cstdlib>
#include <cstring>

#include "platform/services/alloc.h"

namespace {

constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;
// 2^28 pixels (1 GiB) is far beyond any screen; the limit keeps every pixel index inside int64 and
// the byte count inside size_t on any platform.
constexpr int64_t kMaxPixels = int64_t(1) << 28;

uint32_t* AllocatePixels(int32_t w, int32_t h) {
    // Rejects empty sizes, and sizes over kMaxPixels, before the size_t multiply. For example,
    // 16384 x 16384 = 2^28 is the largest square accepted.
    if (w <= 0 || h <= 0 || int64_t(w) * h > kMaxPixels) return nullptr;
    size_t n = size_t(w) * size_t(h);
    uint32_t* pixels = static_cast<uint32_t*>(AllocMemory(n * sizeof(uint32_t)));
    if (pixels)
        for (size_t i = 0; i < n; i++) pixels[i] = kOpaqueWhite;
    return pixels;
}

}  // namespace

Canvas* CreateCanvas(int32_t w, int32_t h) {
    uint32_t* pixels = AllocatePixels(w, h);
    if (!pixels) return nullptr;
    Canvas* canvas = static_cast<Canvas*>(AllocMemory(sizeof(Canvas)));
    if (!canvas) {
        // No canvas owns the pixels yet, so they are freed here.
        std::free(pixels);
        return nullptr;
    }
    canvas->width = w;
    canvas->height = h;
    canvas->pixels = pixels;
    canvas->scale = kScaleOne;
    return canvas;
}

void DestroyCanvas(Canvas* canvas) {
    if (!canvas) return;
    std::free(canvas->pixels);
    std::free(canvas);
}

int ResizeCanvas(Canvas* canvas, int32_t w, int32_t h) {
    if (!canvas || w <= 0 || h <= 0) return -5;
    // Checked before allocating: an oversized request reports -2, like a failed allocation, while
    // a size not above 0 gives -5.
    if (int64_t(w) * h > kMaxPixels) return -2;
    uint32_t* pixels = AllocatePixels(w, h);
    if (!pixels) return -2;
    // Keeps the overlapping top-left part: growing 100x50 to 200x80 copies 50 rows of 100 pixels,
    // and the rest stays white.
    int32_t keepW = w < canvas->width ? w : canvas->width;
    int32_t keepH = h < canvas->height ? h : canvas->height;
    for (int32_t y = 0; y < keepH; y++)
        std::memcpy(pixels + size_t(y) * w, canvas->pixels + size_t(y) * canvas->width, size_t(keepW) * 4);
    std::free(canvas->pixels);
    canvas->pixels = pixels;
    canvas->width = w;
    canvas->height = h;
    return 0;
}

Colour CanvasPixel(const Canvas* canvas, int32_t x, int32_t y) {
    if (!canvas || x < 0 || y < 0 || x >= canvas->width || y >= canvas->height) return 0;
    // Points outside the canvas read as 0.
    return canvas->pixels[size_t(y) * canvas->width + x] & 0xFFFFFF;
}

int WriteCanvasPng(const Canvas* canvas, const char* path, const Rect* area) {
    if (!canvas || !path) return -1;
    Rect r = {0, 0, canvas->width, canvas->height};
    // Only the part of area inside the canvas is written; an area wholly outside gives -1.
    if (area) r = IntersectRects(r, *area);
    if (RectEmpty(r)) return -1;
    int32_t w = r.right - r.left, h = r.bottom - r.top;

    // The simplified libpng writer reports errors through its return value rather than longjmp.
    uint8_t* rgb = static_cast<uint8_t*>(AllocMemory(size_t(w) * size_t(h) * 3));
    if (!rgb) return -1;
    uint8_t* out = rgb;
    for (int32_t y = r.top; y < r.bottom; y++) {
        const uint32_t* row = canvas->pixels + size_t(y) * canvas->width;
        for (int32_t x = r.left; x < r.right; x++) {
            uint32_t p = row[x];
            *out++ = uint8_t(p >> 16);
            *out++ = uint8_t(p >> 8);
            *out++ = uint8_t(p);
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(w);
    image.height = png_uint_32(h);
    image.format = PNG_FORMAT_RGB;
    // Row stride 0 lets libpng take each row as width x 3 bytes, matching the packed buffer built
    // above.
    int ok = png_image_write_to_file(&image, path, 0, rgb, 0, nullptr);
    png_image_free(&image);
    std::free(rgb);
    return ok ? 0 : -1;
}
