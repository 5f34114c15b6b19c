// The reader's window size when it has none of its own yet, for every backend that opens a window.
#pragma once

#include <cstdint>

// The default client size in device pixels for a screen whose usable area is usableW x usableH device
// pixels at `scale` (120ths): 480 x 800 logical pixels, shrunk keeping its shape to fit nine tenths
// of that area; 480 x 800 logical when the area is unknown (0).
void DefaultWindowSize(int32_t usableW, int32_t usableH, int32_t scale, int32_t* width, int32_t* height);
