// The hit banner: the title and subtitle of the lesson a hit lies in, drawn once over the bottom of
// the view after the hit is shown.
#include "content/lettercode.h"
#include "content/records.h"
#include "platform/draw/gdi.h"
#include "search/search.h"
#include "shell/app_state.h"
#include "view/article_view.h"

namespace {

constexpr int kBannerStyle = kStyleSmall | kStyleSetColour;
constexpr Colour kBannerRed = Rgb(255, 0, 0);
constexpr Colour kBannerWhite = Rgb(255, 255, 255);
constexpr uint32_t kUntilEndMarker = 0xFFFFFFFFu;

// One line of the banner.
struct TitleLine {
    int32_t count;   // bytes of the title text, then the bytes that fit
    int32_t extent;  // width of those bytes in pixels
    uint8_t styleFlags;
    const uint8_t* text;
};

TitleLine LineOf(const uint8_t* lesson, const LessonRecord& r) {
    return TitleLine{int32_t(r.textLength), 0, r.styleFlags, lesson + r.textOffset};
}

// The title (first record, StyleFlags 0xCC or 0xDC) and the subtitle (the record after the title,
// or the first record, with 0xC1 or 0xD1). Returns how many were found; an absent line has count -1.
int FindTitleLines(const uint8_t* lesson, TitleLine* title, TitleLine* subtitle) {
    *title = *subtitle = TitleLine{-1, 0, 0, nullptr};
    LessonRecord r;
    if (NextLessonRecord(lesson, kUntilEndMarker, 0, &r) != kWalkRecord) return 0;
    int found = 0;
    if (r.kind == kRecordText && IsTitleStyle(r.styleFlags)) {
        *title = LineOf(lesson, r);
        found++;
        if (NextLessonRecord(lesson, kUntilEndMarker, r.next, &r) != kWalkRecord) return found;
    }
    if (r.kind == kRecordText && IsSubtitleStyle(r.styleFlags)) {
        *subtitle = LineOf(lesson, r);
        found++;
    }
    return found;
}

int32_t LetterCodeOf(const TitleLine& line) {
    return IsHebrewStyle(line.styleFlags) ? App.FontAsciiBase : kAlefLatin;
}

void MeasureLine(ArticleView* view, TitleLine* line) {
    if (line->count < 0) return;
    ConvBuffer.alefOverride = LetterCodeOf(*line);
    line->extent = view->width;
    MeasureFit(view->dc, line->text, &line->extent, &line->count);
    ConvBuffer.alefOverride = kAlefLatin;
}

void DrawLine(ArticleView* view, const TitleLine& line, const Rect& inside, int32_t top, int32_t h) {
    if (line.count <= 0) return;
    int32_t x = inside.left + (inside.right - inside.left - line.extent) / 2;
    ConvBuffer.alefOverride = LetterCodeOf(line);
    DrawRunColoured(view->dc, line.text, line.count, x, top, line.extent, h, kBannerRed, kColourYellow);
    ConvBuffer.alefOverride = kAlefLatin;
}

// A one-pixel outline of r (right and bottom exclusive), as a pen of width 0 draws it.
void FrameRect(DeviceContext* dc, const Rect& r, Colour c) {
    FillRectColour(dc, Rect{r.left, r.top, r.right, r.top + 1}, c);
    FillRectColour(dc, Rect{r.left, r.bottom - 1, r.right, r.bottom}, c);
    FillRectColour(dc, Rect{r.left, r.top, r.left + 1, r.bottom}, c);
    FillRectColour(dc, Rect{r.right - 1, r.top, r.right, r.bottom}, c);
}

// Two red frames, one white and two blue, from the outside in; returns the rectangle inside them.
Rect DrawFrames(DeviceContext* dc, Rect r) {
    static const Colour kFrames[] = {kBannerRed, kBannerRed, kBannerWhite, kColourBlue, kColourBlue};
    for (Colour c : kFrames) {
        FrameRect(dc, r, c);
        r = Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
    return r;
}

}  // namespace

void HitBanner(ArticleView* view) {
    if (!view || !view->text || !view->dc) return;
    TitleLine title, subtitle;
    int lines = FindTitleLines(view->text, &title, &subtitle);
    if (lines == 0) return;

    PlatformFont* kept = SelectStyleFont(view, kBannerStyle);
    TextMetrics tm;
    GetTextMetrics(view->dc, &tm);
    int32_t h = tm.height;
    MeasureLine(view, &title);
    MeasureLine(view, &subtitle);

    int32_t widest = title.extent > subtitle.extent ? title.extent : subtitle.extent;
    int32_t width = widest + 2 * (h + 4);
    if (width > view->width) width = view->width;
    Rect r;
    r.left = view->x + (view->width - width) / 2;
    r.right = r.left + width;
    r.bottom = view->y + view->height - 2;
    r.top = view->y + view->height - h * lines - 12;
    Rect inside = DrawFrames(view->dc, r);
    FillRectColour(view->dc, inside, kColourYellow);

    int32_t top = inside.top;
    if (title.count >= 0) {
        DrawLine(view, title, inside, top, h);
        top += h;
    }
    DrawLine(view, subtitle, inside, top, h);

    ConvBuffer.alefOverride = kAlefLatin;
    SelectFont(view->dc, kept);
}
