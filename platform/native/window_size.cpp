// The default window size. See window_size.h.
#include "platform/native/window_size.h"

#include <algorithm>
#include <cmath>

#include "platform/window/backend.h"

namespace {

constexpr int32_t kPortraitWidth = 480;
constexpr int32_t kPortraitHeight = 800;
constexpr int32_t kMinWidth = 200;
constexpr int32_t kMinHeight = 240;

}  // namespace

// factor is scale over kScaleOne, or 1 when scale is not positive. Then the 200 x 240 logical
// minimums apply: factor 1 on a 1366 x 700 area gives shrink 0.7875, so 378 x 630.
void DefaultWindowSize(int32_t usableW, int32_t usableH, int32_t scale, int32_t* width, int32_t* height) {
    double factor = double(scale > 0 ? scale : kScaleOne) / kScaleOne;
    double w = kPortraitWidth * factor, h = kPortraitHeight * factor;
    double shrink = 1.0;
    // Never above 1, so a large screen keeps the portrait size.
    if (usableW > 0 && usableH > 0) shrink = std::min({1.0, 0.9 * usableW / w, 0.9 * usableH / h});
    *width = std::max(int32_t(std::lround(kMinWidth * factor)), int32_t(std::lround(w * shrink)));
    *height = std::max(int32_t(std::lround(kMinHeight * factor)), int32_t(std::lround(h * shrink)));
}
