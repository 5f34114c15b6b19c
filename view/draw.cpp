// Drawing the visible page of a laid-out lesson, the link table it fills, and the selection.
#include <cstdint>

#include "content/lettercode.h"
#include "content/records.h"
#include "view/article_view.h"

namespace {

constexpr int32_t kBoxMarginX = 10;
constexpr int32_t kBoxMarginTop = 2;
constexpr int32_t kBoxMarginBottom = 3;
constexpr int32_t kBoxCorner = 6;
constexpr int32_t kFocusGap = 1;    // between a link's box and its focus frame
constexpr int32_t kFocusWidth = 2;

// Where the walk down the page stands.
struct PagePos {
    LineRec* line;
    int32_t y;
    int32_t remaining;  // height left below y
};

bool IsRule(const LineRec& line) {
    return IsSpecialStyle(line.flags) && line.linkId == 0;
}
bool IsLinkLine(const LineRec& line) {
    return IsSpecialStyle(line.flags) && line.linkId != 0;
}

// A link line is left out of the page (not drawn, taking no room) without a link table to record
// it in, and for the back link while there is no place to go back to.
bool SkippedLink(const ArticleView* view, const LineRec& line) {
    return !view->links || (line.linkId == kBackLinkId && !(view->viewFlags & kViewShowBackLink));
}

// The first line to draw, after putting firstLine back on the last page when it lies past the end.
// A page that starts on the blank line below a paragraph starts that blank line's height down.
PagePos FirstVisibleLine(ArticleView* view) {
    if (view->firstLine > view->lineCount) view->firstLine = view->scrollLimit;
    uint32_t units = 0;
    LineRec* line = view->lines;
    for (; line->flags && units < view->firstLine; line++) units += HasBlankLineAfter(line->flags) ? 2 : 1;
    PagePos pos = {line, view->y, view->height};
    if (units > view->firstLine) {
        pos.y += line[-1].height;
        pos.remaining -= line[-1].height;
    }
    return pos;
}

// Moves below the line (and its blank line); returns the units passed.
int Advance(PagePos* pos) {
    const LineRec& line = *pos->line;
    int units = HasBlankLineAfter(line.flags) ? 2 : 1;
    pos->y += units * line.height;
    pos->remaining -= units * line.height;
    return units;
}

int32_t WordLength(const uint8_t* s) {
    int32_t n = 0;
    while (s[n] && s[n] != ' ') n++;
    return n;
}

int32_t SpaceCount(const uint8_t* s) {
    int32_t n = 0;
    while (s[n] == ' ') n++;
    return n;
}

// The label of a Hebrew line, the paragraph's first word in reading order: in the stored text it
// follows the line's own stretch, past the rest of a word and the spaces, up to the paragraph's end.
const uint8_t* HebrewLabel(const ArticleView* view, const LineRec& line, int32_t* length) {
    const uint8_t* s = view->text + line.offset + line.length;
    s += WordLength(s);
    s += SpaceCount(s);
    int32_t n = 0;
    while (s[n]) n++;
    *length = n;
    return s;
}

// The extent of count stored bytes, measured without reversing, and the font's cell height.
TextSize RunSize(DeviceContext* dc, const uint8_t* bytes, int32_t count) {
    int32_t extent = INT32_MAX;
    MeasureFit(dc, bytes, &extent, &count);
    TextMetrics tm;
    GetTextMetrics(dc, &tm);
    return TextSize{extent, tm.height};
}

// The text of a text or link line at y, with its label column; the line's font is selected.
void DrawLineText(const ArticleView* view, const LineRec& line, int32_t y) {
    DeviceContext* dc = view->dc;
    const uint8_t* own = view->text + line.offset;
    bool hebrew = IsHebrewStyle(line.flags);
    if (hebrew) ConvBuffer.alefOverride = App.FontAsciiBase;
    if (line.labelWidth && hebrew) {
        int32_t n = 0, e = line.labelWidth;
        const uint8_t* label = HebrewLabel(view, line, &n);
        MeasureFit(dc, label, &e, &n);
        DrawRun(dc, label, n, line.x + line.width + line.labelWidth - e, y, e, line.height);
    } else if (line.labelWidth) {
        int32_t n = WordLength(own), e = line.labelWidth;
        MeasureFit(dc, own, &e, &n);
        DrawRun(dc, own, n, line.x - line.labelWidth, y, e, line.height);
        own += WordLength(own);
        own += SpaceCount(own);
    }
    DrawRun(dc, own, line.length, line.x, y, line.width, line.height);
    if (hebrew) ConvBuffer.alefOverride = kAlefLatin;
}

// Whether `line` belongs to the link that has the keyboard focus.
bool HasFocus(const ArticleView* view, const LineRec* line) {
    if (view->focusLink == 0) return false;
    const LineRec* start = line;
    while (start > view->lines && IsLinkLine(start[-1]) && start[-1].linkId == line->linkId) start--;
    return start - view->lines == view->focusLink - 1;
}

// A frame kFocusWidth pixels wide, kFocusGap outside the link's box, kept inside the view.
void DrawFocusFrame(const ArticleView* view, const Rect& box) {
    int32_t out = kFocusGap + kFocusWidth;
    Rect r = {box.left - out, box.top - out, box.right + out, box.bottom + out};
    if (r.left < view->x) r.left = view->x;
    if (r.top < view->y) r.top = view->y;
    if (r.right > view->x + view->width) r.right = view->x + view->width;
    if (r.bottom > view->y + view->height) r.bottom = view->y + view->height;
    FillRectColour(view->dc, {r.left, r.top, r.right, r.top + kFocusWidth}, kColourFocus);
    FillRectColour(view->dc, {r.left, r.bottom - kFocusWidth, r.right, r.bottom}, kColourFocus);
    FillRectColour(view->dc, {r.left, r.top, r.left + kFocusWidth, r.bottom}, kColourFocus);
    FillRectColour(view->dc, {r.right - kFocusWidth, r.top, r.right, r.bottom}, kColourFocus);
}

// The rounded box around a link line and the lines after it with the same link id, as far as they
// are drawn on this page; its sides come from this line alone.
void DrawLinkBox(const ArticleView* view, const PagePos& pos) {
    const LineRec& first = *pos.line;
    PagePos walk = pos;
    int32_t bottom = pos.y + first.height;
    for (; walk.line->flags && walk.line->linkId == first.linkId; walk.line++) {
        if (walk.remaining < walk.line->height) break;
        bottom = walk.y + walk.line->height;
        Advance(&walk);
    }
    PlatformBrush* brush = SelectBrush(view->dc, GetStockBrush(kHollowBrush));
    Rect box = {first.x - kBoxMarginX, pos.y - kBoxMarginTop, first.x + first.width + kBoxMarginX,
                bottom + kBoxMarginBottom};
    DrawRoundRect(view->dc, box.left, box.top, box.right, box.bottom, kBoxCorner, kBoxCorner);
    SelectBrush(view->dc, brush);
    if (HasFocus(view, pos.line)) DrawFocusFrame(view, box);
}

void DrawRule(const ArticleView* view, const LineRec& line, int32_t y) {
    int32_t mid = y + line.height / 2;
    PlatformBrush* brush = SelectBrush(view->dc, GetStockBrush(kBlackBrush));
    DrawRectangle(view->dc, line.x, mid, line.x + line.width, mid + 1);
    SelectBrush(view->dc, brush);
}

// Draws the page's lines from pos down; returns the units drawn.
int32_t DrawLines(ArticleView* view, PagePos pos, uint16_t style) {
    int32_t units = 0;
    bool drewAny = false;
    LinkEntry* cursor = view->links;
    for (; pos.line->flags; pos.line++) {
        const LineRec& line = *pos.line;
        if (pos.remaining < line.height) break;
        if (IsRule(line)) {
            DrawRule(view, line, pos.y);
        } else if (IsLinkLine(line)) {
            if (SkippedLink(view, line)) continue;
            cursor->line = pos.line;
            cursor->top = uint16_t(pos.y);
            (++cursor)->line = nullptr;
            if (!drewAny || pos.line == view->lines || pos.line[-1].linkId != line.linkId)
                DrawLinkBox(view, pos);
            // Link text is set in the small font of its Hebrew bit, whatever the record's other bits.
            uint8_t linkStyle = uint8_t((line.flags & kStyleHebrew) | kStyleSmall);
            if ((linkStyle ^ style) & kStyleValueMask) {
                SelectStyleFont(view, linkStyle | kStyleSetColour);
                style = linkStyle;
            }
            DrawLineText(view, line, pos.y);
        } else {
            if ((line.flags ^ style) & kStyleValueMask) {
                SelectStyleFont(view, line.flags | kStyleSetColour);
                style = line.flags;
            }
            DrawLineText(view, line, pos.y);
        }
        drewAny = true;
        units += Advance(&pos);
    }
    return units;
}

// The selected part of a text line's label and own stretch; the line's font is selected.
void HighlightLine(ArticleView* view, const LineRec& line, int32_t y) {
    bool hebrew = IsHebrewStyle(line.flags);
    if (hebrew) ConvBuffer.alefOverride = App.FontAsciiBase;
    if (line.labelWidth && hebrew) {
        int32_t n = 0, e = line.labelWidth;
        const uint8_t* label = HebrewLabel(view, line, &n);
        MeasureFit(view->dc, label, &e, &n);
        DrawRunColoured(view->dc, label, n, line.x + line.width + line.labelWidth - e, y, e, line.height,
                        kColourBlue, kColourYellow);
        HighlightRun(view, line.offset, line.length, line.x, y);
    } else if (line.labelWidth) {
        const uint8_t* label = view->text + line.offset;
        int32_t n = WordLength(label);
        HighlightRun(view, line.offset, uint16_t(n), line.x - line.labelWidth, y);
        uint16_t own = uint16_t(line.offset + n + SpaceCount(label + n));
        HighlightRun(view, own, line.length, line.x, y);
    } else {
        HighlightRun(view, line.offset, line.length, line.x, y);
    }
    if (hebrew) ConvBuffer.alefOverride = kAlefLatin;
}

bool MissingParts(const ArticleView* view) {
    return !view || !view->text || !view->lines;
}

}  // namespace

int DrawArticle(ArticleView* view, int clear) {
    if (MissingParts(view)) return kViewMissing;
    view->pageLines = 0;
    PagePos pos = FirstVisibleLine(view);
    uint16_t style = IsSpecialStyle(pos.line->flags) ? 1 : pos.line->flags;
    Colour colour = GetTextColour(view->dc);
    PlatformFont* kept = SelectStyleFont(view, style | kStyleSetColour);
    if (clear)
        FillViewRect(view->dc, view->x, view->y, view->width, view->height, GetStockBrush(kWhiteBrush));
    if (view->links) view->links[0].line = nullptr;
    view->pageLines = DrawLines(view, pos, style);
    SelectFont(view->dc, kept);
    SetTextColour(view->dc, colour);
    if (view->selStart || view->selEnd) return DrawHighlight(view);
    return kViewOk;
}

int DrawHighlight(ArticleView* view) {
    if (MissingParts(view)) return kViewMissing;
    PagePos pos = FirstVisibleLine(view);
    uint16_t style = IsSpecialStyle(pos.line->flags) ? 1 : pos.line->flags;
    PlatformFont* kept = SelectStyleFont(view, style);
    for (; pos.line->flags; pos.line++) {
        const LineRec& line = *pos.line;
        if (pos.remaining < line.height) break;
        if (IsLinkLine(line) && SkippedLink(view, line)) continue;
        bool meets = line.offset <= view->selEnd && view->selStart <= line.offset + line.length;
        if (!IsSpecialStyle(line.flags) && meets) {
            if ((line.flags ^ style) & kStyleValueMask) {
                SelectStyleFont(view, line.flags);
                style = line.flags;
            }
            HighlightLine(view, line, pos.y);
        }
        Advance(&pos);
    }
    SelectFont(view->dc, kept);
    return kViewOk;
}

void HighlightRun(ArticleView* view, uint16_t start, uint16_t length, int32_t x, int32_t y) {
    int32_t k = int32_t(view->selStart) - start;
    int32_t from = start;
    int32_t count = length;
    int32_t dx = 0;
    if (k >= 0) {
        count = length - k;
        if (count < 0) {
            count = 0;
        } else {
            dx = RunSize(view->dc, view->text + start, k).cx;
            from = start + k;
        }
    }
    // The selection's end is exclusive.
    if (count > int32_t(view->selEnd) - from) count = int32_t(view->selEnd) - from;
    if (count <= 0) return;
    TextSize size = RunSize(view->dc, view->text + from, count);
    DrawRunColoured(view->dc, view->text + from, count, x + dx, y, size.cx, size.cy, kColourBlue,
                    kColourYellow);
}
