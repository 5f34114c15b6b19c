// The frame around a window's client area: the one-pixel border of WS_BORDER and the caption strip of
// a top-level window with WS_CAPTION (its title, and the OK button of WS_EX_CAPTIONOKBTN, which
// sends IDOK to the window). The scroll bar is drawn by window_scroll.cpp.
#include "platform/window/window_internal.h"

namespace {

// Width of the caption's OK button; the caption must be at least kOkWidth + 8 wide for the button
// to appear.
constexpr int32_t kOkWidth = 32;

// Cuts the window rectangle by every ancestor's client area and by the display, so a child's
// border never paints outside its parents.
Rect FrameClip(const PlatformWindow* w) {
    Rect clip = WindowCanvasRect(w);
    for (const PlatformWindow* p = w->parent; p; p = p->parent)
        clip = IntersectRects(clip, ClientCanvasRect(p));
    return IntersectRects(clip, {0, 0, Layer.width, Layer.height});
}

void DrawCaption(DeviceContext* dc, const PlatformWindow* w) {
    Rect cap = CaptionCanvasRect(w);
    bool active = Layer.active == w;
    FillRectColour(dc, cap, active ? kSelectionColour : kShadowColour);
    SelectFont(dc, UiFont());
    SetBackMode(dc, kTransparent);
    SetTextColour(dc, kSelectionTextColour);
    Rect ok = CaptionOkCanvasRect(w);
    // The title ends 2 pixels before the OK button, or before the caption's right end when there
    // is no button.
    int32_t right = RectEmpty(ok) ? cap.right : ok.left;
    Rect title = {cap.left + 4, cap.top, right - 2, cap.bottom};
    TextMetrics tm;
    GetTextMetrics(dc, &tm);
    int32_t fit = 0;
    // fit receives how many characters fit in the title's width; only those are drawn, so a long
    // title is cut off with no ellipsis.
    GetTextExtentFit(dc, w->title.data(), int32_t(w->title.size()), title.right - title.left, &fit, nullptr);
    // Centres the text vertically in the kCaptionHeight strip.
    DrawTextAt(dc, title.left, cap.top + (kCaptionHeight - tm.height) / 2, w->title.data(), fit);
    if (RectEmpty(ok)) return;
    FillRectColour(dc, ok, kFaceColour);
    // A pressed button is drawn flat with a dark frame, and its label shifts one pixel right and
    // down; otherwise it has a raised 3D edge.
    if (w->captionPressed)
        DrawFrame(dc, ok, kDarkColour);
    else
        DrawEdge3d(dc, ok, 1);
    SetTextColour(dc, kDarkColour);
    int32_t shift = w->captionPressed ? 1 : 0;
    DrawTextCentred(dc, u"OK", 2, OffsetRectBy(ok, shift, shift));
}

}  // namespace

bool HasCaption(const PlatformWindow* w) {
    // Only a top-level window with every bit of WS_CAPTION_BITS set has a caption.
    return !w->parent && (w->style & WS_CAPTION_BITS) == WS_CAPTION_BITS;
}

Rect CaptionCanvasRect(const PlatformWindow* w) {
    if (!HasCaption(w)) return {0, 0, 0, 0};
    Rect r = WindowCanvasRect(w);
    // With WS_BORDER the caption sits inside the one-pixel border. Example: window 10..210 across
    // gives a caption from 11 to 209.
    int32_t b = (w->style & WS_BORDER) ? 1 : 0;
    return {r.left + b, r.top + b, r.right - b, r.top + b + kCaptionHeight};
}

Rect CaptionOkCanvasRect(const PlatformWindow* w) {
    if (!(w->exStyle & WS_EX_CAPTIONOKBTN)) return {0, 0, 0, 0};
    Rect cap = CaptionCanvasRect(w);
    if (RectEmpty(cap) || cap.right - cap.left < kOkWidth + 8) return {0, 0, 0, 0};
    // The button is inset 2 pixels from the caption's right, top and bottom. A caption spanning
    // 0..200 puts it at 166..198.
    return {cap.right - kOkWidth - 2, cap.top + 2, cap.right - 2, cap.bottom - 2};
}

void DrawWindowFrame(PlatformWindow* w) {
    // The caption is drawn only as part of the border, so a captioned window without WS_BORDER
    // gets no caption here.
    if (!Layer.canvas || !IsWindowVisible(w) || !(w->style & WS_BORDER)) return;
    Rect clip = FrameClip(w);
    if (RectEmpty(clip)) return;
    // CanvasOf gives the window's own canvas when its top-level is shown apart, otherwise the
    // display's.
    DeviceContext* dc = CreateDeviceContext(CanvasOf(w), 0, 0, &clip);
    if (!dc) return;
    DrawFrame(dc, WindowCanvasRect(w), w->parent ? kShadowColour : kDarkColour);
    if (HasCaption(w)) DrawCaption(dc, w);
    DestroyDeviceContext(dc);
    AfterDraw(w, clip);
}

// A press only changes the look; frameDirty asks for the frame to be drawn again.
void CaptionOkPress(PlatformWindow* w) {
    w->captionPressed = 1;
    w->frameDirty = 1;
}

void CaptionOkRelease(PlatformWindow* w, int32_t x, int32_t y) {
    w->captionPressed = 0;
    w->frameDirty = 1;
    // IDOK is posted only if the pointer is still over the button at release and the window is
    // enabled, so sliding off the button cancels it.
    if (RectContains(CaptionOkCanvasRect(w), x, y) && IsWindowEnabled(w))
        PostMessage(w, WM_COMMAND, uintptr_t(IDOK), 0);
}
