// The scale arithmetic of the Wayland backend (see wayland_backend.h), apart from the connection so
// that it can be checked without a compositor.
#include <algorithm>

#include "platform/wayland/wayland_backend.h"
#include "platform/window/scale.h"

int32_t WaylandScale(int32_t fractional, int32_t outputScale) {
    int32_t scale = fractional > 0 ? fractional : std::max(outputScale, 1) * kScaleOne;
    return std::clamp(scale, kScaleMin, kScaleMax);
}

int32_t WaylandDeviceLength(int32_t logical, int32_t scale) {
    if (logical <= 0) return 0;
    return int32_t((int64_t(logical) * scale + kScaleOne / 2) / kScaleOne);
}

int32_t WaylandLogicalLength(int32_t device, int32_t scale) {
    if (device <= 0) return 0;
    return std::max<int32_t>(1, int32_t((int64_t(device) * kScaleOne + scale / 2) / scale));
}
