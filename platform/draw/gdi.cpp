// Device contexts over our canvas: selections, shapes, lines, bitmaps and text. All coordinates a
// caller passes are the DC's own, in logical pixels; they become canvas coordinates by adding the
// origin, and device pixels through the canvas's scale (DeviceCoord), once, here. Every pixel written
// is inside the DC's clip rectangle and the canvas. Text is measured and drawn from glyphs rasterised
// at the device size; its measures come back in logical pixels.
#include "platform/draw/gdi.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/draw/font_cache.h"
#include "platform/services/alloc.h"

struct PlatformBrush {
    Colour colour;
    bool hollow;
    bool stock;
};

struct PlatformPen {
    Colour colour;
    bool none;
};

struct PlatformBitmap {
    int32_t width, height;
    int bitsPerPixel;
    uint32_t* pixels;  // 1 bit per pixel: 0 or 1 each, coloured when drawn; otherwise 0x00RRGGBB
};

struct DeviceContext {
    DeviceContext* next;  // every live context, so that deleting a selected font or brush is safe
    Canvas* canvas;
    int32_t originX, originY;  // logical canvas coordinates
    bool clipped;
    Rect clip;  // logical canvas coordinates
    PlatformFont* font;
    Colour textColour, backColour;
    int backMode;
    PlatformBrush* brush;
    PlatformPen* pen;
    int32_t penX, penY;
};

namespace {

PlatformBrush stockBrushes[3] = {
    {Rgb(255, 255, 255), false, true}, {Rgb(0, 0, 0), false, true}, {0, true, true}};
PlatformPen stockPens[3] = {{Rgb(0, 0, 0), false}, {Rgb(255, 255, 255), false}, {0, true}};
DeviceContext* liveContexts;

// The 16 colours a 4-bit bitmap indexes when it comes without a palette.
static const Colour kDefaultPalette[16] = {
    Rgb(0, 0, 0),       Rgb(128, 0, 0),   Rgb(0, 128, 0),   Rgb(128, 128, 0),
    Rgb(0, 0, 128),     Rgb(128, 0, 128), Rgb(0, 128, 128), Rgb(192, 192, 192),
    Rgb(128, 128, 128), Rgb(255, 0, 0),   Rgb(0, 255, 0),   Rgb(255, 255, 0),
    Rgb(0, 0, 255),     Rgb(255, 0, 255), Rgb(0, 255, 255), Rgb(255, 255, 255),
};

int32_t Saturate(int64_t v) {
    return v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : int32_t(v));
}

int32_t ScaleOf(const DeviceContext* dc) {
    return dc && dc->canvas && dc->canvas->scale > 0 ? dc->canvas->scale : kScaleOne;
}

// Where the DC may draw, in device pixels of the canvas.
Rect ClipBox(const DeviceContext* dc) {
    Rect all = {0, 0, dc->canvas ? dc->canvas->width : 0, dc->canvas ? dc->canvas->height : 0};
    return dc->clipped ? IntersectRects(all, DeviceRect(dc->clip, ScaleOf(dc))) : all;
}

// A logical x or y of the DC as a device pixel edge of the canvas.
int32_t DeviceX(const DeviceContext* dc, int64_t x) {
    return DeviceCoord(x + dc->originX, ScaleOf(dc));
}
int32_t DeviceY(const DeviceContext* dc, int64_t y) {
    return DeviceCoord(y + dc->originY, ScaleOf(dc));
}

Rect ToCanvas(const DeviceContext* dc, int64_t left, int64_t top, int64_t right, int64_t bottom) {
    return {DeviceX(dc, left), DeviceY(dc, top), DeviceX(dc, right), DeviceY(dc, bottom)};
}

// The device width of a one-pixel line or border: at least one device pixel.
int32_t LineThickness(const DeviceContext* dc) {
    int32_t t = DeviceCoord(1, ScaleOf(dc));
    return t > 1 ? t : 1;
}

// Device extents to logical ones and back, rounded the way DeviceCoord rounds.
int32_t ToLogical(int64_t device, int32_t scale) {
    if (scale == kScaleOne) return Saturate(device);
    return Saturate((device * kScaleOne + scale / 2) / scale);
}

// The font of the DC, its glyphs rasterised at the DC's scale.
PlatformFont* ScaledFont(const DeviceContext* dc) {
    PlatformFont* font = dc ? dc->font : DefaultFont();
    if (dc && font->scale != ScaleOf(dc)) UseFontScale(font, ScaleOf(dc));
    return font;
}

uint32_t* PixelAt(Canvas* canvas, int32_t x, int32_t y) {
    return canvas->pixels + size_t(y) * canvas->width + x;
}

// `box` must already lie inside the canvas.
void FillBox(Canvas* canvas, const Rect& box, Colour c) {
    uint32_t p = 0xFF000000 | c;
    for (int32_t y = box.top; y < box.bottom; y++) {
        uint32_t* row = PixelAt(canvas, 0, y);
        for (int32_t x = box.left; x < box.right; x++) row[x] = p;
    }
}

void FillClipped(DeviceContext* dc, Rect box, Colour c) {
    box = IntersectRects(box, ClipBox(dc));
    if (!RectEmpty(box)) FillBox(dc->canvas, box, c);
}

uint32_t Div255(uint32_t v) {
    v += 128;
    return (v + (v >> 8)) >> 8;
}

uint32_t Blend(uint32_t dst, Colour c, uint32_t a) {
    uint32_t na = 255 - a;
    uint32_t r = Div255(uint32_t(RedOf(c)) * a + ((dst >> 16) & 0xFF) * na);
    uint32_t g = Div255(uint32_t(GreenOf(c)) * a + ((dst >> 8) & 0xFF) * na);
    uint32_t b = Div255(uint32_t(BlueOf(c)) * a + (dst & 0xFF) * na);
    return 0xFF000000 | (r << 16) | (g << 8) | b;
}

// Blends a glyph's coverage in colour c with its top-left corner at (x, y), inside `clip`.
void BlendGlyph(Canvas* canvas, const Rect& clip, int64_t x, int64_t y, const GlyphImage* img, Colour c) {
    if (!img->coverage) return;
    int64_t x0 = x > clip.left ? x : clip.left,
            x1 = x + img->width < clip.right ? x + img->width : clip.right;
    int64_t y0 = y > clip.top ? y : clip.top,
            y1 = y + img->height < clip.bottom ? y + img->height : clip.bottom;
    uint32_t solid = 0xFF000000 | c;
    for (int64_t py = y0; py < y1; py++) {
        const uint8_t* cov = img->coverage + size_t(py - y) * img->width;
        uint32_t* row = PixelAt(canvas, 0, int32_t(py));
        for (int64_t px = x0; px < x1; px++) {
            uint32_t a = cov[px - x];
            if (a == 255)
                row[px] = solid;
            else if (a)
                row[px] = Blend(row[px], c, a);
        }
    }
}

int32_t RunExtent(PlatformFont* font, const char16_t* s, int32_t count) {
    int64_t extent = 0;
    for (int32_t i = 0; i < count; i++) extent += GlyphAdvance(font, s[i]);
    return Saturate(extent);
}

// The underline of an underlined font's run: below the baseline by a third of the descent, one
// pixel thick for every 16 pixels of the cell, in the text colour.
void DrawUnderline(DeviceContext* dc, int64_t x, int64_t baseline, int32_t extent, const Rect& clip) {
    const TextMetrics& tm = dc->font->metrics;
    int64_t top = baseline + (tm.descent / 3 > 1 ? tm.descent / 3 : 1);
    int32_t thickness = tm.height / 16 > 1 ? tm.height / 16 : 1;
    Rect line = {Saturate(x), Saturate(top), Saturate(x + extent), Saturate(top + thickness)};
    line = IntersectRects(line, clip);
    if (!RectEmpty(line)) FillBox(dc->canvas, line, dc->textColour);
}

// Draws a run with its cell's top-left corner at device (x, y) of the canvas, clipped to `clip`; in
// opaque mode `cell` (device pixels) is filled first.
void DrawRun(DeviceContext* dc, int64_t x, int64_t y, const char16_t* s, int32_t count, const Rect& clip,
             Rect cell) {
    PlatformFont* font = dc->font;
    if (dc->backMode == kOpaque) {
        cell = IntersectRects(cell, clip);
        if (!RectEmpty(cell)) FillBox(dc->canvas, cell, dc->backColour);
    }
    int64_t pen = x, baseline = y + font->metrics.ascent;
    for (int32_t i = 0; i < count && pen < clip.right + font->metrics.height; i++) {
        const GlyphImage* img = GlyphBitmap(font, s[i]);
        BlendGlyph(dc->canvas, clip, pen + img->left, baseline - img->top, img, dc->textColour);
        pen += GlyphAdvance(font, s[i]);
    }
    if (font->request.underline) DrawUnderline(dc, x, baseline, RunExtent(font, s, count), clip);
}

// One row of a rounded rectangle W wide with corner radii a, b: how far in from each side it starts.
// A pixel belongs to the shape when its centre lies inside the corner ellipse.
int32_t RoundRowInset(int32_t row, int32_t W, int32_t H, double a, double b) {
    double yc = row + 0.5, dy = 0;
    if (yc < b)
        dy = b - yc;
    else if (yc > H - b)
        dy = yc - (H - b);
    if (dy <= 0) return 0;
    double t = dy / b;
    double dx = a * (1 - std::sqrt(t < 1 ? 1 - t * t : 0));
    int32_t inset = int32_t(std::ceil(dx - 0.5));
    if (inset < 0) inset = 0;
    return inset > W / 2 ? W / 2 : inset;
}

void FillRow(DeviceContext* dc, const Rect& clip, int32_t y, int32_t x0, int32_t x1, Colour c) {
    Rect r = IntersectRects({x0, y, x1, y + 1}, clip);
    if (!RectEmpty(r)) FillBox(dc->canvas, r, c);
}

// The pixels of the line from (x0, y0) to (x1, y1), the end point excluded, as Bresenham places them:
// step i along the major axis moves the minor axis by i * minor / n rounded half up.
void PlotLine(DeviceContext* dc, const Rect& clip, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
              int32_t t) {
    int64_t dx = x1 - x0, dy = y1 - y0;
    int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    int64_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    bool xMajor = adx >= ady;
    int64_t n = xMajor ? adx : ady, minor = xMajor ? ady : adx;
    // Only the steps whose major coordinate is inside the clip can put a pixel there.
    int64_t from = 0, to = n;
    int64_t start = xMajor ? x0 : y0, step = xMajor ? sx : sy;
    int64_t lo = xMajor ? clip.left : clip.top, hi = (xMajor ? clip.right : clip.bottom) - 1;
    int64_t a = step > 0 ? lo - start : start - hi, b = step > 0 ? hi - start : start - lo;
    if (a > from) from = a;
    if (b + 1 < to) to = b + 1;
    uint32_t p = 0xFF000000 | dc->pen->colour;
    for (int64_t i = from; i < to; i++) {
        int64_t m = n ? (2 * i * minor + n) / (2 * n) : 0;
        int64_t x = xMajor ? x0 + i * sx : x0 + m * sx;
        int64_t y = xMajor ? y0 + m * sy : y0 + i * sy;
        if (t > 1) {
            Rect dot = IntersectRects({int32_t(x), int32_t(y), int32_t(x + t), int32_t(y + t)}, clip);
            if (!RectEmpty(dot)) FillBox(dc->canvas, dot, dc->pen->colour);
        } else if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom)
            *PixelAt(dc->canvas, int32_t(x), int32_t(y)) = p;
    }
}

// A rounded rectangle on a scaled canvas: the outline is the ring between the shape and the shape
// `t` device pixels in, so it is as thick as a logical pixel all round.
void DrawThickRoundRect(DeviceContext* dc, const Rect& box, double a, double b, int32_t t) {
    int32_t W = box.right - box.left, H = box.bottom - box.top;
    int32_t iw = W - 2 * t, ih = H - 2 * t;
    double ia = a - t > 0 ? a - t : 0, ib = b - t > 0 ? b - t : 0;
    Rect clip = ClipBox(dc);
    int32_t first = clip.top > box.top ? clip.top - box.top : 0;
    int32_t last = clip.bottom < box.bottom ? clip.bottom - box.top : H;
    for (int32_t row = first; row < last; row++) {
        int32_t y = box.top + row;
        int32_t in = RoundRowInset(row, W, H, a, b);
        int32_t x0 = box.left + in, x1 = box.right - in;
        bool band = row < t || row >= H - t || iw <= 0 || ih <= 0;
        int32_t ix0 = x1, ix1 = x1;
        if (!band) {
            int32_t inner = ia > 0 && ib > 0 ? RoundRowInset(row - t, iw, ih, ia, ib) : 0;
            ix0 = box.left + t + inner;
            ix1 = box.right - t - inner;
        }
        if (dc->pen->none) {
            if (!dc->brush->hollow) FillRow(dc, clip, y, x0, x1, dc->brush->colour);
            continue;
        }
        if (band) {
            FillRow(dc, clip, y, x0, x1, dc->pen->colour);
            continue;
        }
        FillRow(dc, clip, y, x0, ix0, dc->pen->colour);
        if (!dc->brush->hollow) FillRow(dc, clip, y, ix0, ix1, dc->brush->colour);
        FillRow(dc, clip, y, ix1, x1, dc->pen->colour);
    }
}

// Maps destination offset i of `dstSize` onto the source span, sampling at pixel centres.
int64_t SourceIndex(int64_t i, int64_t dstSize, int64_t srcStart, int64_t srcSize) {
    return srcStart + (2 * i + 1) * srcSize / (2 * dstSize);
}

}  // namespace

// ---- device contexts ----

DeviceContext* CreateDeviceContext(Canvas* canvas, int32_t originX, int32_t originY, const Rect* clip) {
    DeviceContext* dc = static_cast<DeviceContext*>(AllocZeroed(1, sizeof(DeviceContext)));
    if (!dc) return nullptr;
    dc->font = DefaultFont();
    dc->textColour = Rgb(0, 0, 0);
    dc->backColour = Rgb(255, 255, 255);
    dc->backMode = kOpaque;
    dc->brush = &stockBrushes[0];
    dc->pen = &stockPens[0];
    RetargetDeviceContext(dc, canvas, originX, originY, clip);
    dc->next = liveContexts;
    liveContexts = dc;
    return dc;
}

void DestroyDeviceContext(DeviceContext* dc) {
    if (!dc) return;
    for (DeviceContext** p = &liveContexts; *p; p = &(*p)->next) {
        if (*p == dc) {
            *p = dc->next;
            break;
        }
    }
    std::free(dc);
}

void RetargetDeviceContext(DeviceContext* dc, Canvas* canvas, int32_t originX, int32_t originY,
                           const Rect* clip) {
    if (!dc) return;
    dc->canvas = canvas;
    dc->originX = originX;
    dc->originY = originY;
    dc->clipped = clip != nullptr;
    if (clip) dc->clip = *clip;
}

// A deleted font leaves every device context that still has it selected with the default font, so
// the contexts hold no dangling font; then the font goes.
void DeleteFont(PlatformFont* font) {
    if (!font || font->stock) return;
    for (DeviceContext* dc = liveContexts; dc; dc = dc->next)
        if (dc->font == font) dc->font = DefaultFont();
    DestroyPlatformFont(font);
}

PlatformFont* SelectFont(DeviceContext* dc, PlatformFont* font) {
    if (!dc) return nullptr;
    PlatformFont* previous = dc->font;
    dc->font = font ? font : DefaultFont();
    return previous;
}

Colour SetTextColour(DeviceContext* dc, Colour c) {
    if (!dc) return 0;
    Colour previous = dc->textColour;
    dc->textColour = c & 0xFFFFFF;
    return previous;
}

Colour GetTextColour(const DeviceContext* dc) {
    return dc ? dc->textColour : 0;
}

Colour SetBackColour(DeviceContext* dc, Colour c) {
    if (!dc) return 0;
    Colour previous = dc->backColour;
    dc->backColour = c & 0xFFFFFF;
    return previous;
}

int SetBackMode(DeviceContext* dc, int mode) {
    if (!dc) return 0;
    int previous = dc->backMode;
    if (mode == kTransparent || mode == kOpaque) dc->backMode = mode;
    return previous;
}

int32_t GetDeviceCaps(const DeviceContext* dc, int index) {
    constexpr int32_t kPixelsPerInch = 96;
    if (!dc) return 0;
    return index == LOGPIXELSX || index == LOGPIXELSY ? kPixelsPerInch : 0;
}

// ---- brushes and pens ----

PlatformBrush* GetStockBrush(StockObject which) {
    switch (which) {
        case kWhiteBrush:
            return &stockBrushes[0];
        case kBlackBrush:
            return &stockBrushes[1];
        case kHollowBrush:
            return &stockBrushes[2];
        default:
            return nullptr;
    }
}

PlatformPen* GetStockPen(StockObject which) {
    switch (which) {
        case kBlackPen:
            return &stockPens[0];
        case kWhitePen:
            return &stockPens[1];
        case kNullPen:
            return &stockPens[2];
        default:
            return nullptr;
    }
}

PlatformBrush* CreateSolidBrush(Colour c) {
    PlatformBrush* brush = static_cast<PlatformBrush*>(AllocZeroed(1, sizeof(PlatformBrush)));
    if (brush) brush->colour = c & 0xFFFFFF;
    return brush;
}

void DeleteBrush(PlatformBrush* brush) {
    if (!brush || brush->stock) return;
    for (DeviceContext* dc = liveContexts; dc; dc = dc->next)
        if (dc->brush == brush) dc->brush = &stockBrushes[0];
    std::free(brush);
}

PlatformBrush* SelectBrush(DeviceContext* dc, PlatformBrush* brush) {
    if (!dc || !brush) return nullptr;
    PlatformBrush* previous = dc->brush;
    dc->brush = brush;
    return previous;
}

PlatformPen* SelectPen(DeviceContext* dc, PlatformPen* pen) {
    if (!dc || !pen) return nullptr;
    PlatformPen* previous = dc->pen;
    dc->pen = pen;
    return previous;
}

// ---- shapes and lines ----

void FillRect(DeviceContext* dc, const Rect& r, PlatformBrush* brush) {
    if (!dc || !dc->canvas || !brush || brush->hollow) return;
    FillClipped(dc, ToCanvas(dc, r.left, r.top, r.right, r.bottom), brush->colour);
}

void FillRectColour(DeviceContext* dc, const Rect& r, Colour c) {
    if (!dc || !dc->canvas) return;
    FillClipped(dc, ToCanvas(dc, r.left, r.top, r.right, r.bottom), c & 0xFFFFFF);
}

void DrawRectangle(DeviceContext* dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!dc || !dc->canvas) return;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    Rect box = ToCanvas(dc, left, top, right, bottom);
    if (RectEmpty(box)) return;
    bool outline = !dc->pen->none;
    // The outline is one logical pixel: the device pixels between the box and the box one logical
    // pixel in, at least one device pixel.
    int32_t t = LineThickness(dc);
    Rect in = {box.left + t, box.top + t, box.right - t, box.bottom - t};
    if (!dc->brush->hollow) {
        Rect inside = outline ? in : box;
        if (!RectEmpty(inside)) FillClipped(dc, inside, dc->brush->colour);
    }
    if (!outline) return;
    Colour c = dc->pen->colour;
    FillClipped(dc, {box.left, box.top, box.right, in.top}, c);
    FillClipped(dc, {box.left, in.bottom, box.right, box.bottom}, c);
    FillClipped(dc, {box.left, box.top, in.left, box.bottom}, c);
    FillClipped(dc, {in.right, box.top, box.right, box.bottom}, c);
}

// The outline is the shape's own border: the pixels of the shape with a neighbour above, below, left
// or right outside it, so the corners stay one pixel thick and closed.
void DrawRoundRect(DeviceContext* dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                   int32_t ellipseWidth, int32_t ellipseHeight) {
    if (!dc || !dc->canvas) return;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    Rect box = ToCanvas(dc, left, top, right, bottom);
    int64_t W = int64_t(box.right) - box.left, H = int64_t(box.bottom) - box.top;
    if (W <= 0 || H <= 0) return;
    int64_t ew = int64_t(ellipseWidth) * ScaleOf(dc) / kScaleOne,
            eh = int64_t(ellipseHeight) * ScaleOf(dc) / kScaleOne;
    double a = (ew < 0 ? 0 : (ew > W ? W : ew)) / 2.0;
    double b = (eh < 0 ? 0 : (eh > H ? H : eh)) / 2.0;
    if (a <= 0 || b <= 0 || W > INT32_MAX / 2 || H > INT32_MAX / 2) {
        DrawRectangle(dc, left, top, right, bottom);
        return;
    }
    if (LineThickness(dc) > 1) {
        DrawThickRoundRect(dc, box, a, b, LineThickness(dc));
        return;
    }
    Rect clip = ClipBox(dc);
    int32_t first = clip.top > box.top ? clip.top - box.top : 0;
    int32_t last = clip.bottom < box.bottom ? clip.bottom - box.top : int32_t(H);
    for (int32_t row = first; row < last; row++) {
        int32_t y = box.top + row;
        int32_t in = RoundRowInset(row, int32_t(W), int32_t(H), a, b);
        int32_t x0 = box.left + in, x1 = box.right - in;
        if (!dc->brush->hollow) FillRow(dc, clip, y, x0, x1, dc->brush->colour);
        if (dc->pen->none) continue;
        if (row == 0 || row == H - 1) {
            FillRow(dc, clip, y, x0, x1, dc->pen->colour);
            continue;
        }
        int32_t up = RoundRowInset(row - 1, int32_t(W), int32_t(H), a, b);
        int32_t down = RoundRowInset(row + 1, int32_t(W), int32_t(H), a, b);
        int32_t edge = (up > down ? up : down) - in;  // how far the row reaches past its neighbours
        if (edge < 1) edge = 1;
        FillRow(dc, clip, y, x0, x0 + edge, dc->pen->colour);
        FillRow(dc, clip, y, x1 - edge, x1, dc->pen->colour);
    }
}

void MoveTo(DeviceContext* dc, int32_t x, int32_t y) {
    if (!dc) return;
    dc->penX = x;
    dc->penY = y;
}

// A level or upright line is the logical pixels it covers, filled, so it meets fills edge to edge at
// any scale; a slanted one is plotted in device pixels with a pen one logical pixel wide.
void LineTo(DeviceContext* dc, int32_t x, int32_t y) {
    if (!dc) return;
    int32_t s = ScaleOf(dc);
    if (dc->canvas && !dc->pen->none && s != kScaleOne && (x == dc->penX || y == dc->penY)) {
        int64_t x0 = dc->penX, y0 = dc->penY;
        Rect r = y == y0 ? (x > x0 ? Rect{int32_t(x0), y, x, y + 1} : Rect{x + 1, y, int32_t(x0) + 1, y + 1})
                         : (y > y0 ? Rect{x, int32_t(y0), x + 1, y} : Rect{x, y + 1, x + 1, int32_t(y0) + 1});
        if (x != x0 || y != y0)
            FillClipped(dc, ToCanvas(dc, r.left, r.top, r.right, r.bottom), dc->pen->colour);
    } else if (dc->canvas && !dc->pen->none) {
        PlotLine(dc, ClipBox(dc), DeviceX(dc, dc->penX), DeviceY(dc, dc->penY), DeviceX(dc, x),
                 DeviceY(dc, y), LineThickness(dc));
    }
    dc->penX = x;
    dc->penY = y;
}

// ---- text ----

// The metrics are the font's own at its logical size, the same at every scale, so a layout's line
// pitch in logical pixels does not change with the scale; the glyphs drawn are the device size's.
void GetTextMetrics(DeviceContext* dc, TextMetrics* tm) {
    if (!tm) return;
    *tm = (dc ? dc->font : DefaultFont())->logicalMetrics;
}

// Advances are summed in device pixels and the sum turned into logical pixels once, so a run measures
// what it draws within a device pixel at any scale.
void GetTextExtentFit(DeviceContext* dc, const char16_t* s, int32_t count, int32_t maxExtent, int32_t* fit,
                      TextSize* size) {
    PlatformFont* font = ScaledFont(dc);
    int32_t scale = font->scale;
    if (!s || count < 0) count = 0;
    int64_t extent = 0;
    int32_t fitted = 0;
    // The longest device extent whose logical extent is still within maxExtent.
    int64_t maxDevice = scale == kScaleOne ? maxExtent
                        : maxExtent < 0    ? -1
                                           : ((int64_t(maxExtent) + 1) * scale - scale / 2 - 1) / kScaleOne;
    for (int32_t i = 0; i < count; i++) {
        extent += GlyphAdvance(font, s[i]);
        if (extent <= maxDevice) fitted = i + 1;
    }
    if (fit) *fit = fitted;
    if (size) {
        size->cx = ToLogical(extent, scale);
        size->cy = font->logicalMetrics.height;
    }
}

// Like a single-line, centred text box: the text is clipped to r.
void DrawTextCentred(DeviceContext* dc, const char16_t* s, int32_t count, const Rect& r) {
    if (!dc || !dc->canvas || !s || count <= 0) return;
    PlatformFont* font = ScaledFont(dc);
    Rect box = ToCanvas(dc, r.left, r.top, r.right, r.bottom);
    Rect clip = IntersectRects(ClipBox(dc), box);
    if (RectEmpty(clip)) return;
    int64_t extent = RunExtent(font, s, count);
    int64_t x = box.left + (int64_t(box.right) - box.left - extent) / 2;
    int64_t y = box.top + (int64_t(box.bottom) - box.top - font->metrics.height) / 2;
    Rect cell = {Saturate(x), Saturate(y), Saturate(x + extent), Saturate(y + font->metrics.height)};
    DrawRun(dc, x, y, s, count, clip, cell);
}

// The cell box is the logical one mapped to device pixels, so runs placed side by side at their
// logical extents fill their background without gaps; the glyphs start at the cell's device corner.
void DrawTextAt(DeviceContext* dc, int32_t x, int32_t y, const char16_t* s, int32_t count) {
    if (!dc || !dc->canvas || !s || count <= 0) return;
    PlatformFont* font = ScaledFont(dc);
    Rect clip = ClipBox(dc);
    if (RectEmpty(clip)) return;
    int64_t right = int64_t(x) + ToLogical(RunExtent(font, s, count), font->scale);
    Rect cell = ToCanvas(dc, x, y, right, int64_t(y) + font->logicalMetrics.height);
    DrawRun(dc, cell.left, cell.top, s, count, clip, cell);
}

// ---- bitmaps ----

PlatformBitmap* CreateBitmapFromBits(int32_t width, int32_t height, int bitsPerPixel, const uint8_t* bits,
                                     const Colour* palette) {
    if (width <= 0 || height <= 0 || int64_t(width) * height > (int64_t(1) << 26) || !bits) return nullptr;
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 32) return nullptr;
    PlatformBitmap* bitmap = static_cast<PlatformBitmap*>(AllocZeroed(1, sizeof(PlatformBitmap)));
    uint32_t* pixels = static_cast<uint32_t*>(AllocMemory(size_t(width) * height * sizeof(uint32_t)));
    if (!bitmap || !pixels) {
        std::free(bitmap);
        std::free(pixels);
        return nullptr;
    }
    const Colour* colours = palette ? palette : kDefaultPalette;
    size_t stride = (size_t(width) * bitsPerPixel + 7) / 8;
    for (int32_t y = 0; y < height; y++) {
        const uint8_t* row = bits + stride * y;
        uint32_t* out = pixels + size_t(width) * y;
        for (int32_t x = 0; x < width; x++) {
            if (bitsPerPixel == 1)
                out[x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
            else if (bitsPerPixel == 4)
                out[x] = colours[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF] & 0xFFFFFF;
            else
                out[x] = Rgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
        }
    }
    bitmap->width = width;
    bitmap->height = height;
    bitmap->bitsPerPixel = bitsPerPixel;
    bitmap->pixels = pixels;
    return bitmap;
}

void DeleteBitmap(PlatformBitmap* bitmap) {
    if (!bitmap) return;
    std::free(bitmap->pixels);
    std::free(bitmap);
}

void BitmapSize(const PlatformBitmap* bitmap, int32_t* width, int32_t* height) {
    if (width) *width = bitmap ? bitmap->width : 0;
    if (height) *height = bitmap ? bitmap->height : 0;
}

// Nearest-pixel stretching; source pixels outside the bitmap leave the destination as it was.
void DrawBitmap(DeviceContext* dc, const PlatformBitmap* bitmap, const Rect& dst, const Rect& src) {
    if (!dc || !dc->canvas || !bitmap) return;
    int64_t sw = int64_t(src.right) - src.left, sh = int64_t(src.bottom) - src.top;
    Rect box = ToCanvas(dc, dst.left, dst.top, dst.right, dst.bottom);
    int64_t dw = int64_t(box.right) - box.left, dh = int64_t(box.bottom) - box.top;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    Rect clip = IntersectRects(ClipBox(dc), box);
    uint32_t textColour = 0xFF000000 | dc->textColour, backColour = 0xFF000000 | dc->backColour;
    for (int32_t y = clip.top; y < clip.bottom; y++) {
        int64_t sy = SourceIndex(int64_t(y) - box.top, dh, src.top, sh);
        if (sy < 0 || sy >= bitmap->height) continue;
        const uint32_t* srcRow = bitmap->pixels + size_t(sy) * bitmap->width;
        uint32_t* row = PixelAt(dc->canvas, 0, y);
        for (int32_t x = clip.left; x < clip.right; x++) {
            int64_t sx = SourceIndex(int64_t(x) - box.left, dw, src.left, sw);
            if (sx < 0 || sx >= bitmap->width) continue;
            uint32_t v = srcRow[sx];
            if (bitmap->bitsPerPixel == 1)
                row[x] = v ? backColour : textColour;
            else
                row[x] = 0xFF000000 | v;
        }
    }
}
