// Our own drawing surface: a 32-bit ARGB pixel canvas that every device context draws into and
// every backend presents. This file owns the pixels and PNG output; drawing operations live in
// platform/draw/gdi.h. No SDL, X11 or FreeType type appears here.
#pragma once

#include <cstdint>

// A colour as red, green and blue components: 0x00RRGGBB.
using Colour = uint32_t;
constexpr Colour Rgb(int r, int g, int b) {
    return (uint32_t(r & 0xFF) << 16) | (uint32_t(g & 0xFF) << 8) | uint32_t(b & 0xFF);
}
constexpr int RedOf(Colour c) {
    return (c >> 16) & 0xFF;
}
constexpr int GreenOf(Colour c) {
    return (c >> 8) & 0xFF;
}
constexpr int BlueOf(Colour c) {
    return c & 0xFF;
}

// A rectangle: left and top inclusive, right and bottom exclusive.
struct Rect {
    int32_t left, top, right, bottom;
};

// Rectangle arithmetic shared by the canvas, the device contexts and the window layer.
inline bool RectEmpty(const Rect& r) {
    return r.right <= r.left || r.bottom <= r.top;
}
inline Rect IntersectRects(const Rect& a, const Rect& b) {
    return {a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
            a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
}
// The bounding rectangle of both; an empty one adds nothing.
inline Rect UnionRects(const Rect& a, const Rect& b) {
    if (RectEmpty(a)) return b;
    if (RectEmpty(b)) return a;
    return {a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
            a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom};
}
inline bool RectContains(const Rect& r, int32_t x, int32_t y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}
inline Rect OffsetRectBy(const Rect& r, int32_t dx, int32_t dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// Device pixels per logical pixel, in 120ths (120 is 1, 150 is 1.25, 180 is 1.5, 240 is 2).
constexpr int32_t kScaleOne = 120;

// A logical coordinate's device pixel edge: v * scale rounded, so that logical rectangles that share
// an edge share it in device pixels too, and every logical pixel covers at least one device pixel
// from 1 up.
inline int32_t DeviceCoord(int64_t v, int32_t scale) {
    int64_t n = v * scale + kScaleOne / 2;
    int64_t q = n >= 0 ? n / kScaleOne : -((-n + kScaleOne - 1) / kScaleOne);
    return q < INT32_MIN ? INT32_MIN : (q > INT32_MAX ? INT32_MAX : int32_t(q));
}
// The logical pixel a device pixel lies in (pointer positions): the x whose device span
// [DeviceCoord(x), DeviceCoord(x + 1)) holds v.
inline int32_t LogicalCoord(int64_t v, int32_t scale) {
    int64_t n = v * kScaleOne + kScaleOne / 2 - 1;
    int64_t q = n >= 0 ? n / scale : -((-n + scale - 1) / scale);
    return q < INT32_MIN ? INT32_MIN : (q > INT32_MAX ? INT32_MAX : int32_t(q));
}
inline Rect DeviceRect(const Rect& r, int32_t scale) {
    return {DeviceCoord(r.left, scale), DeviceCoord(r.top, scale), DeviceCoord(r.right, scale),
            DeviceCoord(r.bottom, scale)};
}

// The pixels are device pixels; `scale` says how many of them a logical pixel spans, and every device
// context drawing on the canvas maps its logical coordinates through it.
struct Canvas {
    int32_t width;
    int32_t height;
    uint32_t* pixels;  // width * height pixels, 0xAARRGGBB, rows top to bottom, no padding
    int32_t scale;     // kScaleOne unless the window layer set another
};
// The canvas's size in logical pixels (device pixels over the scale, rounded down).
inline int32_t CanvasLogicalWidth(const Canvas* c) {
    return c ? int32_t(int64_t(c->width) * kScaleOne / c->scale) : 0;
}
inline int32_t CanvasLogicalHeight(const Canvas* c) {
    return c ? int32_t(int64_t(c->height) * kScaleOne / c->scale) : 0;
}

// Returns a new canvas at scale 1 filled with opaque white, or nullptr when w or h is not above 0 or memory
// is short. The caller releases it with DestroyCanvas.
Canvas* CreateCanvas(int32_t w, int32_t h);
void DestroyCanvas(Canvas* canvas);
// Changes the size, keeping the pixels of the overlapping top-left part; new pixels are white.
// Returns 0, -5 for a size not above 0, -2 when memory is short (the canvas is then unchanged).
int ResizeCanvas(Canvas* canvas, int32_t w, int32_t h);
// The colour at (x, y), or 0 outside the canvas.
Colour CanvasPixel(const Canvas* canvas, int32_t x, int32_t y);
// Writes the canvas, or the part of it inside `area` (nullptr: all), as an RGB PNG file.
// Returns 0, or -1 when the file cannot be written.
int WriteCanvasPng(const Canvas* canvas, const char* path, const Rect* area = nullptr);
