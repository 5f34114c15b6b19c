// Helpers shared by the canvas, drawing and font tests: font descriptions from UTF-16 names, a canvas with a
// device context over it, and a folder for files the tests write. No assertions live here.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "platform/draw/canvas.h"
#include "platform/draw/gdi.h"

inline FontSpec MakeSpec(const char16_t* face, int32_t height, int32_t weight = 400) {
    FontSpec fontSpec = {};
    for (int i = 0; i < 31 && face[i]; i++) fontSpec.faceName[i] = face[i];
    fontSpec.height = height;
    fontSpec.weight = weight;
    return fontSpec;
}

// A white canvas with a device context covering all of it; releases both at the end of the scope.
struct Surface {
    Canvas* canvas;
    DeviceContext* dc;
    Surface(int32_t w, int32_t h, int32_t originX = 0, int32_t originY = 0, const Rect* clip = nullptr)
        : canvas(CreateCanvas(w, h)), dc(CreateDeviceContext(canvas, originX, originY, clip)) {}
    ~Surface() {
        DestroyDeviceContext(dc);
        DestroyCanvas(canvas);
    }
    Colour At(int32_t x, int32_t y) const { return CanvasPixel(canvas, x, y); }
};

// A font released at the end of the scope.
struct ScopedFont {
    PlatformFont* font;
    explicit ScopedFont(const FontSpec& fontSpec) : font(CreatePlatformFont(fontSpec)) {}
    ~ScopedFont() { DeleteFont(font); }
};

inline std::string TestOutputDir() {
    const char* env = std::getenv("ORVENDAL_TEST_OUT");
    std::string dir = env && *env ? env : ORV_BINARY_DIR "/test-out";
    mkdir(dir.c_str(), 0777);
    return dir;
}
