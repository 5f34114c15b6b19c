// The copy both native backends present through: a changed rectangle of the layer's canvas
// (0xAARRGGBB) into a 32-bit pixel buffer of the display's (a shared-memory image, an X image, a
// Wayland buffer). It owns no buffer; the backend says where the buffer lies over the canvas.
#pragma once

#include <cstdint>

#include "platform/draw/canvas.h"

// A 32-bit pixel format by the masks of its colour channels (each 8 bits wide); 0xFF0000, 0xFF00,
// 0xFF is the canvas's own order, copied row by row as it is.
struct PixelMasks {
    uint32_t red, green, blue;
};
constexpr PixelMasks kCanvasMasks = {0xFF0000u, 0xFF00u, 0xFFu};

// Copies the part `area` (canvas coordinates) of `canvas` into `buffer`, a picture of width x height
// pixels, `stride` bytes a row, whose top-left pixel shows the canvas point (originX, originY).
// Clips to the canvas and to the buffer. Returns what was copied in buffer coordinates (an empty
// Rect when nothing was).
Rect CopyCanvasToBuffer(const Canvas* canvas, const Rect& area, int32_t originX, int32_t originY,
                        uint8_t* buffer, int32_t width, int32_t height, int32_t stride, PixelMasks masks);
