// The program's icon as the backends hand it to a desktop: resource 101, a BMP stored under the
// icon-group type, drawn into ARGB pixels with its fuchsia see-through. It owns no window.
#pragma once

#include <cstdint>

// The icon's pixels (0xAARRGGBB, rows top to bottom), allocated with malloc and freed by the caller
// with free; *width and *height get its size. nullptr when the resource is missing or damaged, or
// memory is short: the window then keeps the desktop's icon.
uint32_t* LoadProgramIcon(int32_t* width, int32_t* height);
