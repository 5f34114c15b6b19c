// The vertical scroll bar of a window with WS_VSCROLL: its range and position, its drawing at the
// right edge of the window (outside the client area), and the scroll codes its arrows, page areas
// and thumb send. A bar whose range is empty stays in place, drawn without a thumb, so the client
// area never changes width with the range.
#include <algorithm>

#include "platform/window/window_internal.h"

namespace {

enum Part { kPartNone = 0, kPartUp, kPartPageUp, kPartThumb, kPartPageDown, kPartDown };

struct BarGeometry {
    Rect bar;       // canvas coordinates
    int32_t arrow;  // height of each arrow box
    int32_t trackTop, trackBottom;
    int32_t thumbTop, thumbLen;  // thumbLen 0: no thumb (nothing to scroll)
    int32_t span;                // positions the thumb can take, less one
};

// The highest position that still keeps a whole page inside the range: max less (page − 1), never
// below min. For example, min 0, max 99 and page 10 give 90; with page 0 the result is max itself.
int32_t MaxPos(const ScrollInfo& si) {
    int32_t page = si.page > 0 ? int32_t(si.page) - 1 : 0;
    return std::max(si.min, si.max - page);
}

// Computed afresh on every draw, press and drag. Each arrow box is as tall as the bar is wide, but
// never more than half the bar's height. The thumb's length follows page over the whole range.
// With a track of 200, min 0, max 99 and page 10, the whole range is 100, so the thumb is 20 long
// and span is 90; pos 45 puts the thumb 45 × 180 / 90 = 90 pixels below trackTop.
BarGeometry Measure(const PlatformWindow* w, int32_t pos) {
    BarGeometry g = {};
    g.bar = ScrollBarCanvasRect(w);
    int32_t height = g.bar.bottom - g.bar.top;
    g.arrow = std::min<int32_t>(g.bar.right - g.bar.left, height / 2);
    g.trackTop = g.bar.top + g.arrow;
    g.trackBottom = g.bar.bottom - g.arrow;
    const ScrollInfo& si = w->scroll.info;
    g.span = MaxPos(si) - si.min;
    int32_t trackLen = g.trackBottom - g.trackTop;
    // With nothing to scroll, or a track of 4 pixels or less, thumbLen stays 0. HitPart then
    // reports clicks on the track as kPartNone, and DrawScrollBar greys the arrows.
    if (g.span <= 0 || trackLen <= 4) return g;
    if (si.page > 0) {
        int64_t whole = int64_t(si.max) - si.min + 1;
        g.thumbLen = int32_t(std::max<int64_t>(8, int64_t(trackLen) * si.page / std::max<int64_t>(whole, 1)));
    } else {
        g.thumbLen = std::min<int32_t>(g.arrow, trackLen);
    }
    // The minimum of 8, or the arrow height, can be longer than a short track, so the thumb is cut
    // down to fit it.
    g.thumbLen = std::min(g.thumbLen, trackLen);
    // Clamping keeps an out-of-range pos or trackPos from placing the thumb outside the track.
    int32_t p = std::clamp(pos, si.min, MaxPos(si)) - si.min;
    g.thumbTop = g.trackTop + int32_t(int64_t(p) * (trackLen - g.thumbLen) / g.span);
    return g;
}

// Only y is tested. The arrow boxes are tested before the thumb, so they are found even when the
// thumb is missing.
Part HitPart(const BarGeometry& g, int32_t y) {
    if (y < g.trackTop) return kPartUp;
    if (y >= g.trackBottom) return kPartDown;
    if (g.thumbLen == 0) return kPartNone;
    if (y < g.thumbTop) return kPartPageUp;
    if (y >= g.thumbTop + g.thumbLen) return kPartPageDown;
    return kPartThumb;
}

// A filled triangle pointing up or down, centred in r.
void DrawArrowGlyph(DeviceContext* dc, const Rect& r, bool up, Colour c) {
    // The triangle has half rows, widening by two pixels per row from a single pixel at its tip;
    // the up arrow has its tip at the top.
    int32_t cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    int32_t half = std::max<int32_t>(2, (r.right - r.left) / 3);
    for (int32_t i = 0; i < half; i++) {
        int32_t y = up ? cy - half / 2 + i : cy + half / 2 - i;
        FillRectColour(dc, {cx - i, y, cx + i + 1, y + 1}, c);
    }
}

void DrawBox(DeviceContext* dc, const Rect& r, bool pressed) {
    FillRectColour(dc, r, kFaceColour);
    if (pressed)
        DrawFrame(dc, r, kShadowColour);
    else
        DrawEdge3d(dc, r, 1);
}

void PostScroll(PlatformWindow* w, int code, int32_t pos) {
    // The low 16 bits of the message parameter carry the code and the next 16 carry the low 16
    // bits of pos, as WM_VSCROLL lays them out.
    PostMessage(w, WM_VSCROLL, uintptr_t(code) | (uintptr_t(uint16_t(pos)) << 16), 0);
}

}  // namespace

void DrawScrollBar(PlatformWindow* w) {
    if (!IsWindowVisible(w) || !(w->style & WS_VSCROLL) || !Layer.canvas) return;
    ScrollState& s = w->scroll;
    // During a thumb drag the thumb is drawn at the dragged position, not at the one the program
    // last set.
    BarGeometry g = Measure(w, s.tracking ? s.trackPos : s.info.pos);
    Rect clip = g.bar;
    Rect window = WindowCanvasRect(w);
    clip = IntersectRects(clip, window);
    // The bar sits outside the client area, so it is clipped to the window, to each ancestor's
    // client area and to the layer. This keeps a child's bar from drawing over its parents.
    for (const PlatformWindow* p = w->parent; p; p = p->parent)
        clip = IntersectRects(clip, ClientCanvasRect(p));
    clip = IntersectRects(clip, {0, 0, Layer.width, Layer.height});
    if (RectEmpty(clip)) return;
    DeviceContext* dc = CreateDeviceContext(CanvasOf(w), 0, 0, &clip);
    if (!dc) return;
    FillRectColour(dc, {g.bar.left, g.trackTop, g.bar.right, g.trackBottom}, Rgb(224, 224, 224));
    bool enabled = g.thumbLen > 0;
    Colour glyph = enabled ? kDarkColour : kShadowColour;
    Rect up = {g.bar.left, g.bar.top, g.bar.right, g.trackTop};
    Rect down = {g.bar.left, g.trackBottom, g.bar.right, g.bar.bottom};
    DrawBox(dc, up, s.pressedPart == kPartUp);
    DrawArrowGlyph(dc, up, true, glyph);
    DrawBox(dc, down, s.pressedPart == kPartDown);
    DrawArrowGlyph(dc, down, false, glyph);
    if (enabled) {
        Rect band = s.pressedPart == kPartPageUp ? Rect{g.bar.left, g.trackTop, g.bar.right, g.thumbTop}
                    : s.pressedPart == kPartPageDown
                        ? Rect{g.bar.left, g.thumbTop + g.thumbLen, g.bar.right, g.trackBottom}
                        : Rect{0, 0, 0, 0};
        if (!RectEmpty(band)) FillRectColour(dc, band, kShadowColour);
        DrawBox(dc, {g.bar.left, g.thumbTop, g.bar.right, g.thumbTop + g.thumbLen}, false);
    }
    DestroyDeviceContext(dc);
    // The frame is now current. SetScrollInfo marks it dirty when it is called with redraw 0.
    w->frameDirty = 0;
    AfterDraw(w, clip);
}

// Returns the position after clamping, or 0 for a bad window, bar or info, or for a window without
// WS_VSCROLL.
int32_t SetScrollInfo(PlatformWindow* window, int bar, const ScrollInfo* info, int redraw) {
    if (!IsWindow(window) || (bar != SB_VERT && bar != kBarControl) || !info || !(window->style & WS_VSCROLL))
        return 0;
    ScrollInfo& si = window->scroll.info;
    if (info->mask & SIF_RANGE) {
        si.min = info->min;
        // A max below min is raised to min, so the range is never inverted.
        si.max = std::max(info->min, info->max);
    }
    if (info->mask & SIF_PAGE) si.page = info->page;
    if (info->mask & SIF_POS) si.pos = info->pos;
    // The position is clamped even without SIF_POS, because a new range or page moves MaxPos. With
    // pos 95, a new page of 10 and max 99, pos becomes 90.
    si.pos = std::clamp(si.pos, si.min, MaxPos(si));
    if (redraw)
        DrawScrollBar(window);
    else
        window->frameDirty = 1;
    return si.pos;
}

int GetScrollInfo(const PlatformWindow* window, int bar, ScrollInfo* info) {
    if (!IsWindow(window) || (bar != SB_VERT && bar != kBarControl) || !info || !(window->style & WS_VSCROLL))
        return 0;
    uint32_t mask = info->mask;
    const ScrollState& s = window->scroll;
    if (mask & SIF_RANGE) {
        info->min = s.info.min;
        info->max = s.info.max;
    }
    if (mask & SIF_PAGE) info->page = s.info.page;
    if (mask & SIF_POS) info->pos = s.info.pos;
    if (mask & SIF_TRACKPOS) info->trackPos = s.tracking ? s.trackPos : s.info.pos;
    return 1;
}

void ScrollBarPress(PlatformWindow* w, int32_t x, int32_t y) {
    (void)x;
    ScrollState& s = w->scroll;
    BarGeometry g = Measure(w, s.info.pos);
    Part part = HitPart(g, y);
    switch (part) {
        case kPartUp:
            PostScroll(w, SB_LINEUP, 0);
            break;
        case kPartDown:
            PostScroll(w, SB_LINEDOWN, 0);
            break;
        case kPartPageUp:
            PostScroll(w, SB_PAGEUP, 0);
            break;
        case kPartPageDown:
            PostScroll(w, SB_PAGEDOWN, 0);
            break;
        case kPartThumb:
            s.tracking = 1;
            s.trackPos = s.info.pos;
            // Remembers where on the thumb it was grabbed, so that point stays under the pointer
            // while dragging.
            s.grabOffset = y - g.thumbTop;
            break;
        case kPartNone:
            return;
    }
    // Arrows and page areas stay shaded until release; the thumb is not shaded while it is
    // dragged. A press on kPartNone has already returned without a redraw.
    s.pressedPart = part == kPartThumb ? kPartNone : part;
    DrawScrollBar(w);
}

void ScrollBarDrag(PlatformWindow* w, int32_t x, int32_t y) {
    (void)x;
    ScrollState& s = w->scroll;
    if (!s.tracking) return;
    BarGeometry g = Measure(w, s.trackPos);
    // With room 180, span 90 and the thumb top 91 pixels down, the position is (91 × 90 + 90) /
    // 180 = 46.
    int32_t room = (g.trackBottom - g.trackTop) - g.thumbLen;
    if (room <= 0 || g.span <= 0) return;
    int32_t top = std::clamp(y - s.grabOffset, g.trackTop, g.trackTop + room) - g.trackTop;
    // The nearest position to where the thumb's top now is.
    int32_t pos = s.info.min + int32_t((int64_t(top) * g.span + room / 2) / room);
    // A drag that does not change the position sends nothing, so the program gets no repeated
    // SB_THUMBTRACK codes.
    if (pos == s.trackPos) return;
    s.trackPos = pos;
    PostScroll(w, SB_THUMBTRACK, pos);
    DrawScrollBar(w);
}

void ScrollBarRelease(PlatformWindow* w) {
    ScrollState& s = w->scroll;
    // A drag ends with the final position and then SB_ENDSCROLL. A pressed arrow or page area ends
    // with SB_ENDSCROLL only.
    if (s.tracking) {
        PostScroll(w, SB_THUMBPOSITION, s.trackPos);
        PostScroll(w, SB_ENDSCROLL, 0);
        s.tracking = 0;
    } else if (s.pressedPart != kPartNone) {
        PostScroll(w, SB_ENDSCROLL, 0);
    }
    s.pressedPart = kPartNone;
    DrawScrollBar(w);
}
