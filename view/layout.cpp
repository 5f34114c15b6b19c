// Line layout: a lesson's records become the view's LineRec array for the view's width and fonts.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "content/lettercode.h"
#include "content/records.h"
#include "platform/services/alloc.h"
#include "view/article_view.h"

namespace {

// The view's text carries no length of its own: a lesson ends at its end marker, and the walk is
// trusted to reach it, as every reader of a decompressed lesson is.
constexpr uint32_t kUntilEndMarker = 0xFFFFFFFFu;

struct LayoutState {
    ArticleView* view;
    const uint8_t* text;
    uint16_t i;  // the next LineRec to write
    uint16_t runningIndent;
    uint16_t currentStyle;  // style argument last used to choose a font
    int16_t lineHeight;
    int32_t probeWidth;  // 16ths of a pixel: a narrow character's advance, for sizing measurements
    uint16_t labelWidth;
    // Kept clear on the left of a right-aligned paragraph: its indent from the right, so that its
    // full lines stand with an even margin on both sides.
    uint16_t leftMargin;
    uint16_t linkId;
    uint16_t linkLines;  // line records made with a link id
};

// Characters of the body font that make a comfortable line when the setting asks for the default.
constexpr int32_t kComfortableLineChars = 70;

// One paragraph being broken into lines: its working text (the stored text, or for Hebrew a copy in
// reading order) and where it lies in the lesson.
struct Paragraph {
    const uint8_t* start;  // first byte of the working text
    uint32_t textPos;      // offset of the stored text in the lesson
    uint32_t n;            // text bytes
    uint8_t flags;         // the record's StyleFlags
    uint8_t style;         // the paragraph's style (a link's is its small style)
    bool hebrew;
};

// Selects the style's font (no colour) and takes its line height; returns the font selected before.
PlatformFont* ChooseFont(LayoutState* st, int style) {
    PlatformFont* previous = SelectStyleFont(st->view, style);
    TextMetrics tm;
    GetTextMetrics(st->view->dc, &tm);
    st->lineHeight = int16_t(tm.height);
    st->probeWidth = tm.aveCharWidth > 0 ? tm.aveCharWidth * 8 : 1;
    return previous;
}

void MeasureRun(const Paragraph& p, DeviceContext* dc, const uint8_t* q, int32_t* extent, int32_t* count) {
    if (p.hebrew) ConvBuffer.alefOverride = App.FontAsciiBase;
    MeasureFit(dc, q, extent, count);
    if (p.hebrew) ConvBuffer.alefOverride = kAlefLatin;
}

// How many of `wanted` bytes at q fit in `avail` pixels, and their extent. It gives what one
// MeasureFit of all `wanted` bytes gives, but converts and measures only about as many bytes as a
// line can hold, so that a long paragraph does not cost its whole length on every line. The guess
// of how many that is follows the text: a third more than the last line's characters would need.
void FitLine(LayoutState* st, const Paragraph& p, const uint8_t* q, int32_t wanted, int32_t avail,
             int32_t* count, int32_t* extent) {
    int32_t probe = (avail > 0 ? int32_t(int64_t(avail) * 16 / st->probeWidth) : 0) + 8;
    for (;;) {
        int32_t asked = probe < wanted ? probe : wanted;
        *count = asked;
        *extent = avail;
        MeasureRun(p, st->view->dc, q, extent, count);
        // A fit short of what was asked is final: the characters after the probe cannot change it.
        if (*count < asked || asked == wanted) break;
        probe *= 2;
    }
    if (*count > 0 && *extent > 0) {
        int32_t narrow = int32_t(int64_t(*extent) * 12 / *count);
        st->probeWidth = narrow > 0 ? narrow : 1;
    }
}

// Picks the break for a line that would end inside a word: after the last space or hyphen that
// leaves at least one byte on the line, else the word is cut where it stopped fitting.
int32_t BreakAt(const uint8_t* q, int32_t fit) {
    if (q[fit] == 0 || q[fit] == ' ') return fit;
    for (int32_t k = fit - 1; k >= 1; k--) {
        if (q[k] == ' ') return k;
        if (q[k] == '-') return k + 1;
    }
    return fit;
}

int32_t LineX(const ArticleView* view, uint8_t flags, int32_t indent, int32_t m, int32_t extent) {
    switch (StyleAlign(flags)) {
        case kAlignRight:
            return view->textX + view->textWidth - m - extent;
        case kAlignCentre:
            return view->textX + (view->textWidth - m - extent) / 2 + indent;
        default:
            return view->textX + m;
    }
}

// How many of `wanted` bytes at q make the line (c) and their extent (e): as many as fit, backed up
// to a space or hyphen when that would end the line inside a word.
void MakeLineFit(LayoutState* st, const Paragraph& p, const uint8_t* q, int32_t wanted, int32_t avail,
                 int32_t* c, int32_t* e) {
    FitLine(st, p, q, wanted, avail, c, e);
    int32_t broken = BreakAt(q, *c);
    if (broken != *c) {
        // Backed up to a break: the shorter stretch fits too. Its extent comes from the characters the
        // fit left in ConvBuffer (q's, unreversed), which saves converting them again.
        TextSize size = {};
        GetTextExtentFit(st->view->dc, ConvBuffer.chars, broken, INT32_MAX, nullptr, &size);
        *c = broken;
        *e = size.cx;
    }
    if (*c == 0 && wanted > 0) {
        // Not one character fits (a view narrower than a letter, or a label column filling the
        // line): the line still takes one, so that the text always runs out.
        *c = 1;
        *e = INT32_MAX;
        MeasureRun(p, st->view->dc, q, e, c);
        *c = 1;
    }
}

// Writes line record i for the c bytes at q, e pixels wide, with the label that starts at labelStart
// when one was taken on this line; sets the running indent for the lines after it.
LineRec& WriteLine(LayoutState* st, const Paragraph& p, const uint8_t* q, int32_t c, int32_t e,
                   const uint8_t* labelStart) {
    ArticleView* view = st->view;
    LineRec& line = view->lines[st->i];
    if (p.hebrew)
        line.offset = uint16_t(p.textPos + p.n - uint32_t(q - p.start) - uint32_t(c));
    else
        line.offset = uint16_t((labelStart ? labelStart : q) - st->text);
    line.length = uint16_t(c);
    line.width = uint16_t(e);
    line.height = uint16_t(st->lineHeight);
    line.linkId = st->linkId;
    line.labelWidth = st->labelWidth;
    if (st->linkId) st->linkLines++;
    int32_t m = st->runningIndent + st->labelWidth;
    line.x = uint16_t(LineX(view, p.flags, st->runningIndent, m, e));
    // The lines below, and a continuation after the paragraph, line up with the text after the label.
    st->runningIndent = uint16_t(m);
    return line;
}

// Breaks one paragraph into lines. Returns 0, or -2 when the line array cannot grow.
int BreakParagraph(LayoutState* st, const Paragraph& p) {
    ArticleView* view = st->view;
    const uint8_t* q = p.start;
    int32_t r = int32_t(p.n);
    for (;;) {
        while (*q == ' ') q++, r--;
        if (*q == 0) return kViewOk;
        if (st->i >= view->capacity && GrowLines(view, st->i) != kViewOk) return kViewNoMemory;
        int32_t c = r;
        int32_t e = std::max(view->textWidth - st->runningIndent - st->leftMargin, 0);
        const uint8_t* labelStart = nullptr;
        const uint8_t* afterLabel = nullptr;
        if (st->labelWidth) {
            // The label is the first word: it goes in its column, not on the line's own stretch.
            labelStart = q;
            while (*q && *q != ' ') q++, c--;
            while (*q == ' ') q++, c--;
            afterLabel = q;
            e = e > st->labelWidth ? e - st->labelWidth : 0;
        }
        MakeLineFit(st, p, q, c, e, &c, &e);
        LineRec& line = WriteLine(st, p, q, c, e, labelStart);
        if (labelStart) {
            c += int32_t(afterLabel - labelStart);
            q = labelStart;
            st->labelWidth = 0;
        }
        if (c == r) {
            line.flags = p.flags;
            if (HasBlankLineAfter(p.style)) view->lineCount++;
        } else {
            line.flags = p.flags & uint8_t(~kStyleBlankAfter);
        }
        st->i++;
        q += c;
        r -= c;
    }
}

// The text of a text or link record, with its font already chosen. Returns 0 or -2.
int LayoutParagraph(LayoutState* st, const LessonRecord& rec, uint8_t style, int level) {
    ArticleView* view = st->view;
    st->currentStyle = style;
    Paragraph p = {st->text + rec.textOffset, rec.textOffset, rec.textLength, rec.styleFlags, style,
                   IsHebrewStyle(style)};
    st->labelWidth = 0;
    st->leftMargin = StyleAlign(rec.styleFlags) == kAlignRight ? uint16_t(IndentPixels(rec.second)) : 0;
    if (st->leftMargin >= view->textWidth / 4) st->leftMargin = 0;
    if (level) {
        st->runningIndent &= 0x3F;
        TextMetrics tm;
        GetTextMetrics(view->dc, &tm);
        st->labelWidth = uint16_t((level + 1) * tm.maxCharWidth / 2);
    }
    uint8_t* copy = nullptr;
    if (p.hebrew) {
        // Hebrew is stored in visual order; lines are broken in reading order, on a reversed copy.
        copy = static_cast<uint8_t*>(AllocMemory(size_t(p.n) + 1));
        if (!copy) return kViewNoMemory;
        for (uint32_t k = 0; k < p.n; k++) copy[k] = p.start[p.n - 1 - k];
        copy[p.n] = 0;
        p.start = copy;
    }
    if (st->runningIndent >= view->textWidth) st->runningIndent = 0;
    int rc = BreakParagraph(st, p);
    std::free(copy);
    return rc;
}

void LayoutRule(LayoutState* st, const LessonRecord& rec) {
    ArticleView* view = st->view;
    int32_t w = RuleWidth(rec.second, uint16_t(view->textWidth));
    int32_t x = view->textX;
    if (StyleAlign(rec.styleFlags) == kAlignRight)
        x = view->textX + view->textWidth - w;
    else if (StyleAlign(rec.styleFlags) == kAlignCentre)
        x = view->textX + (view->textWidth - w) / 2;
    LineRec& line = view->lines[st->i++];
    line = LineRec{};
    line.offset = uint16_t(rec.textOffset);
    line.x = uint16_t(x);
    line.width = uint16_t(w);
    line.height = uint16_t(st->lineHeight);
    line.flags = rec.styleFlags;
    if (HasBlankLineAfter(rec.styleFlags)) view->lineCount++;
}

// One record; prevSecond is the second byte of the record before it. Returns 0 or -2.
int LayoutRecord(LayoutState* st, const LessonRecord& rec, uint8_t prevSecond) {
    uint8_t b = rec.second;
    uint8_t flags = rec.styleFlags;
    int level = LabelLevel(b);
    if (level && st->text[rec.offset + 2] == ' ' && st->i > 0) {
        // A continuation: no label, and the text column of the record before, shifted by the
        // difference of the two indents.
        level = 0;
        if ((b ^ prevSecond) & 0x3F)
            st->runningIndent = uint16_t(st->runningIndent + (b & 0x3F) - (prevSecond & 0x3F));
    } else {
        st->runningIndent = b;
    }
    st->linkId = 0;
    if (!IsSpecialStyle(flags)) {
        if ((flags ^ st->currentStyle) & kStyleValueMask) ChooseFont(st, flags);
        return LayoutParagraph(st, rec, flags, level);
    }
    if (b == 0) return kViewOk;
    if (st->i >= st->view->capacity && GrowLines(st->view, st->i) != kViewOk) return kViewNoMemory;
    if (rec.kind == kRecordRule) {
        LayoutRule(st, rec);
        return kViewOk;
    }
    if (rec.kind != kRecordLink) return kViewOk;
    st->linkId = rec.linkId;
    st->runningIndent = 0;
    uint8_t linkFont = uint8_t((flags & kStyleHebrew) | kStyleSmall);
    if ((st->currentStyle ^ linkFont) & kStyleValueMask) ChooseFont(st, linkFont);
    // Link text is always set in the small font of its Hebrew bit: the plain, large and bold bits
    // go, so that the paragraph after a link is measured in its own font. Alignment, Hebrew and
    // blank-line bits stay.
    uint8_t style = uint8_t((flags & ~(kStylePlain | kStyleLarge | kStyleBold)) | kStyleSmall);
    return LayoutParagraph(st, rec, style, 0);
}

// Walks every record from the first. Returns 0 or -2 (the array then ends at the failed line).
int LayoutRecords(LayoutState* st) {
    LessonRecord rec;
    uint8_t prevSecond = 0;
    for (uint32_t off = 0; NextLessonRecord(st->text, kUntilEndMarker, off, &rec) == kWalkRecord;
         off = rec.next) {
        if (LayoutRecord(st, rec, prevSecond) != kViewOk) {
            st->view->lines[st->i] = LineRec{};
            return kViewNoMemory;
        }
        prevSecond = rec.second;
    }
    return kViewOk;
}

// The link table: room for every link line plus the end entry. Without memory there is none, and
// the drawing then leaves the link lines out.
void MakeLinkTable(ArticleView* view, uint16_t linkLines) {
    std::free(view->links);
    view->links = nullptr;
    if (linkLines == 0) return;
    view->links = static_cast<LinkEntry*>(AllocMemory((size_t(linkLines) + 1) * sizeof(LinkEntry)));
    if (view->links) view->links[0] = LinkEntry{};
}

// The line units before `line`.
uint16_t UnitsBefore(const ArticleView* view, const LineRec* line) {
    uint32_t units = 0;
    for (const LineRec* l = view->lines; l < line; l++) units += HasBlankLineAfter(l->flags) ? 2 : 1;
    return uint16_t(units);
}

// The line at the top of the page, or nullptr; *onBlank tells whether the page starts on the blank
// line of double spacing above it.
const LineRec* PageTopLine(const ArticleView* view, bool* onBlank) {
    if (!view || !view->lines) return nullptr;
    uint32_t units = 0;
    const LineRec* line = view->lines;
    for (; line->flags && units < view->firstLine; line++) units += HasBlankLineAfter(line->flags) ? 2 : 1;
    *onBlank = units > view->firstLine;
    return line->flags ? line : nullptr;
}

// The line whose own bytes hold `offset` (a rule's or an empty line's: its offset), or nullptr.
// Unlike ScrollToOffset this never takes the line that merely ends where the next one starts, as a
// word cut at the end of a line does.
const LineRec* LineHoldingByte(const ArticleView* view, uint16_t offset) {
    for (const LineRec* line = view->lines; line->flags; line++) {
        bool holds = line->length ? line->offset <= offset && offset < line->offset + line->length
                                  : offset == line->offset;
        if (holds) return line;
    }
    return nullptr;
}

// The column the lines are set in: the whole view, or on a view wider than App.MaxTextWidth allows
// (below 0: kComfortableLineChars of the body font, selected in dc) a column that wide, centred.
void PlaceTextColumn(ArticleView* view) {
    int32_t limit = App.MaxTextWidth;
    if (limit < 0) {
        TextMetrics tm;
        GetTextMetrics(view->dc, &tm);
        limit = kComfortableLineChars * tm.aveCharWidth;
    }
    view->textX = view->x;
    view->textWidth = view->width;
    if (limit > 0 && view->width > limit) {
        view->textX = view->x + (view->width - limit) / 2;
        view->textWidth = limit;
    }
}

bool RefusedText(const uint8_t* text) {
    return text[0] == 0 || (text[2] == 0 && !IsSpecialStyle(text[0]));
}

}  // namespace

int LayoutLesson(ArticleView* view, uint8_t* text, int release) {
    if (!view) return kViewMissing;
    view->selStart = view->selEnd = 0;
    view->lineCount = view->scrollLimit = 0;
    view->pageTrailCount = 0;
    view->focusLink = 0;
    if (!text) {
        if (release) {
            std::free(view->text);
            view->text = nullptr;
        }
        return kViewNoText;
    }
    if (RefusedText(text)) return kViewRefused;
    if (release && view->text != text) {
        std::free(view->text);
        view->text = nullptr;
    }
    if (!view->lines || view->capacity == 0) {
        std::free(view->lines);
        view->lines = nullptr;
        view->capacity = 0;
        if (GrowLines(view, 0) != kViewOk) return kViewNoMemory;
        view->lines[0] = LineRec{};
    }

    LayoutState st = {};
    st.view = view;
    st.text = text;
    st.currentStyle = 1;
    PlatformFont* kept = ChooseFont(&st, 1);
    PlaceTextColumn(view);
    if (LayoutRecords(&st) != kViewOk) {
        // The old link table may be too small for the lines now in the array; none is safer than
        // one a draw could overrun.
        MakeLinkTable(view, 0);
        SelectFont(view->dc, kept);
        return kViewNoMemory;
    }

    view->lines[st.i] = LineRec{};
    view->recordCount = st.i;
    view->lineCount = uint16_t(view->lineCount + st.i);
    if (st.i > 0 && HasBlankLineAfter(view->lines[st.i - 1].flags)) {
        view->lines[st.i - 1].flags &= uint8_t(~kStyleBlankAfter);
        view->lineCount--;
    }
    view->text = text;
    ComputeScrollLimit(view);
    MakeLinkTable(view, st.linkLines);
    SelectFont(view->dc, kept);
    return kViewOk;
}

int ComputeScrollLimit(ArticleView* view) {
    if (!view || !view->lines || view->lineCount == 0 || view->recordCount == 0) return kViewMissing;
    int32_t room = int16_t(view->height);
    uint16_t units = 0;
    for (int32_t k = view->recordCount - 1; k >= 0; k--) {
        const LineRec& line = view->lines[k];
        if (room < line.height) break;
        room -= line.height;
        if (HasBlankLineAfter(line.flags)) {
            room -= line.height;
            units++;
        }
        units++;
    }
    // The last line that fitted had no room for its blank line below.
    if (room < 0) units--;
    view->scrollLimit = uint16_t(view->lineCount - units);
    return view->scrollLimit;
}

int ScrollToOffset(ArticleView* view, uint16_t offset) {
    if (!view || !view->lines) return 0;
    uint32_t units = 0;
    for (const LineRec* line = view->lines; line->flags; line++) {
        if (line->offset <= offset && offset <= line->offset + line->length) {
            view->firstLine = uint16_t(units <= view->scrollLimit ? units : view->scrollLimit);
            return 1;
        }
        units += HasBlankLineAfter(line->flags) ? 2 : 1;
    }
    return 0;
}

int32_t TopLineOffset(const ArticleView* view) {
    bool onBlank = false;
    const LineRec* line = PageTopLine(view, &onBlank);
    if (!line) return -1;
    // Hebrew is stored in visual order: the line's first word in reading order ends its stretch.
    if (IsHebrewStyle(line->flags) && line->length) return line->offset + line->length - 1;
    return line->offset;
}

int RelayoutKeepingPlace(ArticleView* view) {
    if (!view) return kViewMissing;
    // Line units change with the layout; the text under the reader's eyes must not.
    bool onBlank = false;
    PageTopLine(view, &onBlank);
    int32_t top = TopLineOffset(view);
    uint16_t kept = view->firstLine;
    int rc = LayoutLesson(view, view->text, 0);
    if (rc != kViewOk) {
        view->firstLine = kept;
        return rc;
    }
    if (top < 0) return rc;
    if (const LineRec* line = LineHoldingByte(view, uint16_t(top))) {
        uint16_t units = UnitsBefore(view, line);
        // A page that started on the blank line above its first line still does.
        if (onBlank && line > view->lines && HasBlankLineAfter(line[-1].flags)) units--;
        view->firstLine = units <= view->scrollLimit ? units : view->scrollLimit;
    } else {
        ScrollToOffset(view, uint16_t(top));
    }
    return rc;
}
