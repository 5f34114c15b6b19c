// The four text primitives of the article view, which the index view and the search banner share.
#include <cstring>

#include "content/lettercode.h"
#include "view/article_view.h"

namespace {

// Bytes before the first 0 among the first `count`: what ConvertForDisplay actually converts.
int32_t ConvertedLength(const uint8_t* bytes, int32_t count) {
    if (count <= 0) return 0;
    const void* zero = std::memchr(bytes, 0, size_t(count));
    return zero ? int32_t(static_cast<const uint8_t*>(zero) - bytes) : count;
}

}  // namespace

void MeasureFit(DeviceContext* dc, const uint8_t* bytes, int32_t* maxExtent, int32_t* count) {
    int32_t n = ConvertedLength(bytes, *count);
    uint32_t reverse = App.Flags & kFlagReverse;
    App.Flags &= ~kFlagReverse;
    const char16_t* chars = ConvertForDisplay(bytes, &ConvBuffer, n);
    App.Flags |= reverse;
    if (!chars) {
        // No storage for the run: nothing of it can be measured.
        *count = 0;
        *maxExtent = 0;
        return;
    }
    int32_t fit = 0;
    TextSize size = {};
    GetTextExtentFit(dc, chars, n, *maxExtent, &fit, nullptr);
    GetTextExtentFit(dc, chars, fit, *maxExtent, nullptr, &size);
    *count = fit;
    *maxExtent = size.cx;
}

void DrawRun(DeviceContext* dc, const uint8_t* bytes, int32_t count, int32_t x, int32_t y, int32_t w,
             int32_t h) {
    int32_t n = ConvertedLength(bytes, count);
    if (n == 0) return;
    const char16_t* chars = ConvertForDisplay(bytes, &ConvBuffer, n);
    if (!chars) return;
    DrawTextCentred(dc, chars, n, Rect{x, y, x + w, y + h});
}

void DrawRunColoured(DeviceContext* dc, const uint8_t* bytes, int32_t count, int32_t x, int32_t y, int32_t w,
                     int32_t h, Colour text, Colour back) {
    Colour oldText = SetTextColour(dc, text);
    Colour oldBack = SetBackColour(dc, back);
    DrawRun(dc, bytes, count, x, y, w, h);
    SetBackColour(dc, oldBack);
    SetTextColour(dc, oldText);
}

void FillViewRect(DeviceContext* dc, int32_t x, int32_t y, int32_t w, int32_t h, PlatformBrush* brush) {
    FillRect(dc, Rect{x, y, x + w, y + h}, brush);
}
