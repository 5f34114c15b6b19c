// The display's scale (device pixels per logical pixel, in 120ths: kScaleOne is 1) from what a
// desktop says about its resolution, and the user's overrides. Backends call the readers to find the
// scale they report; the layer applies the overrides to whatever a backend reports. No system type
// appears here, and nothing here reads the display itself.
#pragma once

#include <cstdint>

#include "platform/window/backend.h"

// The smallest and largest scale the program draws at.
constexpr int32_t kScaleMin = 60;   // 0.5
constexpr int32_t kScaleMax = 480;  // 4

// The scale a desktop's text resolution asks for (the X resource Xft.dpi; 96 is 1): dpi / 96 to the
// nearest eighth, within kScaleMin..kScaleMax. Returns 0 for a resolution that is not above 0.
int32_t ScaleFromXftDpi(double dpi);
// The scale for a screen measured at `dpi` pixels per inch (its size in pixels over its size in
// millimetres): quarter steps rounded down, never below 1, so an ordinary 100-dpi monitor stays at 1
// and only a dense screen is scaled. Returns 0 for a resolution that is not above 0.
int32_t ScaleFromPhysicalDpi(double dpi);
// The value of Xft.dpi in a resource string as X keeps it (the RESOURCE_MANAGER property: lines of
// "name:\tvalue"), or 0 when it is not there or not a number above 0.
double XftDpiFromResources(const char* resources);
// A scale written as a decimal number ("2", "1.5", "1.25"; the decimal point is always '.') in
// 120ths, or 0 when the text is not a number in kScaleMin..kScaleMax.
int32_t ParseScaleText(const char* text);
// The scale the user asked for through the environment, or 0 when none: ORVENDAL_SCALE first, then
// GDK_SCALE and QT_SCALE_FACTOR as desktops set them. Values that are not scales are ignored.
int32_t ScaleOverride();
// What the program draws at: the override when there is one, else the backend's scale (kScaleOne
// when the backend reports none), within kScaleMin..kScaleMax.
int32_t EffectiveScale(int32_t backendScale);
