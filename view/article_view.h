// The article view: the one object that shows a lesson. It owns the lesson text, the laid-out
// lines, the per-style font cache, the link table of the last draw and the scroll position, and it
// measures and draws through a device context that its host owns. Hosting the view in the main
// window (paint, resize, taps and the scroll bar) belongs to the shell, not to this file.
#pragma once

#include <cstdint>

#include "platform/draw/canvas.h"
#include "platform/draw/gdi.h"
#include "shell/app_state.h"

// One laid-out line. flags is the record's StyleFlags (bit 0x80 only on the last line of a paragraph
// that has it); a record with flags 0 ends the line array.
struct LineRec {
    uint16_t offset;      // lesson-text offset of the line's own stretch (for a labelled non-Hebrew
                          // line: of its label)
    uint16_t length;      // bytes of the line's own text, without the label; 0 for a rule
    uint16_t x;           // left edge of the line's own text, or of the rule
    uint16_t labelWidth;  // label column on the first line of a labelled paragraph, else 0
    uint16_t width;       // extent of the line's own text; the rule's width for a rule
    uint16_t height;      // character height of the line's font
    uint16_t linkId;      // 1..0x3FFF on a link line, else 0
    uint8_t flags;
};

// One node of the font cache: the font made for one style value (StyleFlags & 0x1F).
struct StyleFont {
    StyleFont* next;
    PlatformFont* font;  // owned; nullptr after SetViewFont(view, nullptr)
    uint8_t style;
};

// Where the last draw put one link line; an entry with line nullptr ends the table.
struct LinkEntry {
    LineRec* line;
    uint16_t top;
};

constexpr int kPageTrailSize = 64;

// Line units: every line record counts one, and a line ending a paragraph with StyleFlags 0x80 one
// more for the blank line below it. firstLine, lineCount, scrollLimit and pageLines count in them.
struct ArticleView {
    LineRec* lines;     // capacity + 1 records, owned; the record after the last line is all zero
    DeviceContext* dc;  // the host's; never released by the view
    uint8_t* text;      // the lesson text laid out, owned; nullptr when there is none
    int32_t pageLines;  // line units drawn by the last draw
    FontDesc font;      // the view's own copy
    StyleFont* fonts;   // head of the font cache, owned
    int32_t x, y, width, height;
    int32_t textX, textWidth;  // the column the last layout set the lines in, inside x and width
    uint16_t firstLine;
    uint16_t lineCount;
    uint16_t recordCount;
    uint16_t capacity;
    uint16_t scrollLimit;
    uint16_t selStart;  // selection [selStart, selEnd) in text offsets; both 0: none
    uint16_t selEnd;
    LinkEntry* links;    // filled by each draw; nullptr when the lesson has no link lines
    uint16_t viewFlags;  // bit 0: the back link is shown and can be tapped
    // The first lines that a chain of forward page steps started from, oldest first, and where the
    // last of them landed: a page step back from there retraces the chain exactly. Emptied by every
    // layout.
    uint16_t pageTrail[kPageTrailSize];
    uint16_t pageTrailCount;
    uint16_t pageTrailTop;
    // 1 + the index of the first line record of the link that has the keyboard focus; 0: none.
    // Emptied by every layout.
    uint16_t focusLink;
};

constexpr uint16_t kViewShowBackLink = 0x1;
constexpr int kStyleSetColour = 0x100;  // SelectStyleFont: also set the style's text colour
constexpr uint16_t kLineGrowth = 128;   // the line array grows by this many records

constexpr Colour kColourBlack = Rgb(0, 0, 0);
constexpr Colour kColourNavy = Rgb(0, 0, 128);
constexpr Colour kColourBlue = Rgb(0, 0, 255);
constexpr Colour kColourYellow = Rgb(255, 255, 0);
constexpr Colour kColourFocus = Rgb(0, 96, 208);  // the frame around the link with the keyboard focus

// Result codes of the view's operations.
constexpr int kViewOk = 0;
constexpr int kViewMoved = 3;     // ScrollLines: firstLine changed, nothing drawn
constexpr int kViewNoChange = 1;  // ScrollLines: nothing moved or the move was refused
constexpr int kViewNoText = 2;    // LayoutLesson: called without a text
constexpr int kViewMissing = -1;
constexpr int kViewNoMemory = -2;
constexpr int kViewRefused = -4;
constexpr int kViewBadSize = -5;

// ---- The view object and its fonts (article_view.cpp) ----

// Makes a view on `dc`, placed at `rect` (nullptr: an empty rectangle) with its own copy of `font`
// and room for `capacity` lines (0: the first layout allocates). Returns nullptr without a device
// context or without memory for the view; a line array that cannot be had is left to the layout.
// Release with DestroyArticleView(view, 1).
ArticleView* CreateArticleView(DeviceContext* dc, const Rect* rect, const FontDesc& font, uint16_t capacity);
// Releases the text, the lines, the link table and the fonts; the view itself too when `release` is
// not 0 (otherwise it is left empty and may be laid out again).
void DestroyArticleView(ArticleView* view, int release);
// Stores the new size (x and y stay) and lays the view's own text out again keeping the reader's
// place (RelayoutKeepingPlace). Returns -1 without a view, -5 for a size not above 0 (nothing
// changes), else LayoutLesson's result. Does not draw.
int ResizeArticleView(ArticleView* view, int32_t width, int32_t height);
// With a description: copies it, remakes every cached font, lays out again keeping the reader's
// place and redraws with clearing; returns 1 when the layout fails, else DrawArticle's result. With
// nullptr: deletes the cached fonts (the nodes stay, shadowed later) and returns 0. -1 without a view.
int SetViewFont(ArticleView* view, const FontDesc* font);
// Lays the view's own text out again (after a change of size, font or column) and makes the line
// that holds the old top line's first byte the new top line, as far as scrollLimit allows. Returns
// LayoutLesson's result (-1 without a view); on failure firstLine is left as it was. Does not draw.
int RelayoutKeepingPlace(ArticleView* view);
// Selects the font of style value arg & 0x1F, creating it on first use; with kStyleSetColour also
// sets the style's text colour. Returns the font selected before, which the caller selects back
// when done; nullptr without a view. When no font can be made the selection is left as it was.
PlatformFont* SelectStyleFont(ArticleView* view, int arg);
// The platform font description of style value `style` for `font`: size x 5/4 (20 for size 0) with
// the large bit, else size x 6/8 (14 for size 0) with the small bit; weight 700 with the bold bit.
FontSpec StyleFontSpec(const FontDesc& font, uint8_t style);
// The text colour of style value `style`: blue for large bold, navy for small, else black.
Colour StyleColour(uint8_t style);
// Grows the line array by 128 records before record `index` is written. Returns 0, or -2 when
// memory is short or the 16-bit capacity would overflow; the old array then stays, ended at `index`.
int GrowLines(ArticleView* view, uint16_t index);

// ---- Text primitives, shared with the index view and the search banner (text_run.cpp) ----
// Stored bytes are converted through ConvBuffer; the caller sets its alefOverride around Hebrew runs.

// Of *count stored bytes (fewer when a 0 byte comes first), how many fit in *maxExtent pixels:
// stores that count in *count and their extent in *maxExtent. Never reverses the run.
void MeasureFit(DeviceContext* dc, const uint8_t* bytes, int32_t* maxExtent, int32_t* count);
// Draws count stored bytes centred on one line in (x, y, x + w, y + h); the Reverse option applies.
// Character cells are filled with the current background colour (the DC's opaque mode).
void DrawRun(DeviceContext* dc, const uint8_t* bytes, int32_t count, int32_t x, int32_t y, int32_t w,
             int32_t h);
// DrawRun in the given text and background colours; the DC's colours are restored afterwards.
void DrawRunColoured(DeviceContext* dc, const uint8_t* bytes, int32_t count, int32_t x, int32_t y, int32_t w,
                     int32_t h, Colour text, Colour back);
void FillViewRect(DeviceContext* dc, int32_t x, int32_t y, int32_t w, int32_t h, PlatformBrush* brush);

// ---- Layout (layout.cpp) ----

// Lays `text` (a decompressed lesson, ended by its end marker) out into lines for the view's width
// and fonts, and clears the selection; firstLine is left to the caller. Returns 0; 2 without a text
// (with `release`, the old text is released first); -1 without a view; -2 when memory ran out (the
// layout stops; the new text is not taken over and the view has no link table); -4 for a text that
// is empty or whose first record is a text record with an empty text (nothing changes but the
// cleared selection and counts). With `release` set, the view's old text is released once the new
// one is accepted; on success the view owns `text`.
int LayoutLesson(ArticleView* view, uint8_t* text, int release);
// Sets scrollLimit to the largest first line at which the last page is still full and returns it;
// -1 when the view has no lines or no line units.
int ComputeScrollLimit(ArticleView* view);
// Moves firstLine to the line whose stretch holds `offset` (ends included), never beyond
// scrollLimit. Returns 1 when found, 0 otherwise (firstLine unchanged).
int ScrollToOffset(ArticleView* view, uint16_t offset);
// The text offset of the first byte, in reading order, of the top line of the page (the line below
// when the page starts on a blank line of double spacing): for a Hebrew line the last byte of its
// stored stretch, else its first. -1 when the view has no lines there.
int32_t TopLineOffset(const ArticleView* view);

// ---- Drawing (draw.cpp) ----

// Draws the visible whole lines from firstLine, filling the view white first when `clear` is not 0,
// records the link lines drawn in the link table and the units drawn in pageLines, then the
// highlight when a selection is set. Returns -1 when the view, its text or its lines are missing,
// else DrawHighlight's result or 0. The DC's font and text colour are restored.
int DrawArticle(ArticleView* view, int clear);
// Redraws the selected text blue on yellow over what DrawArticle drew. -1 as DrawArticle, else 0.
int DrawHighlight(ArticleView* view);
// Draws the part of the run of `length` bytes at text offset `start` that lies in the selection,
// the run's first character being drawn at (x, y).
void HighlightRun(ArticleView* view, uint16_t start, uint16_t length, int32_t x, int32_t y);

// ---- The keyboard's focus on the links (link_focus.cpp) ----
// A link is the run of link lines that one box is drawn around. The hidden back link is none.

// Moves the focus to the next link (direction > 0) or the previous one (direction < 0) among those
// on the page, from the focused one when it is on the page; past the page's links, to the next (or
// previous) link of the lesson, brought to the top of the page with one line unit above it (as far
// as scrollLimit allows).
// Without a focus on the page it starts at the page's first (or last) link. Returns 1 when the focus
// moved (the caller redraws), 0 when there was no link that way (nothing changes); -1 without a view.
int MoveLinkFocus(ArticleView* view, int direction);
// The link id of the focused link when the last draw showed it, else 0.
int FocusedLinkId(const ArticleView* view);
// 1 when the lesson shows a back link (the view shows it and it has a back-link line), else 0.
int ShowsBackLink(const ArticleView* view);

// ---- Scrolling and hit testing (scroll.cpp) ----

// Moves firstLine by n units: not above 0, and with `clamp` (or past the end) not further down once
// at or past scrollLimit; past lineCount it lands on scrollLimit. Returns -1 without a view; 1 when
// nothing moved or the move was refused (redraw 1 never draws then); with `redraw` not 0,
// DrawArticle's result after clearing; else 3 when moved, 1 when not.
int ScrollLines(ArticleView* view, int32_t n, int redraw, int clamp);
// A page step of n units (`back` not 0 for a step toward the start, whose n is normally negative),
// moved as ScrollLines(view, n, redraw, 1) moves: except that a step back from where a chain of
// forward page steps landed returns to the line the last of them started from, so that paging back
// undoes paging forward exactly whatever the heights of the lines on each page. Returns what
// ScrollLines returns.
int PageLines(ArticleView* view, int32_t n, int back, int redraw);
// The link id (1..0x3FFF) of the link line drawn under (x, y) in the last draw, within the link box's
// margins (10 pixels left and right, 2 above, 3 below); 0 when none.
int LinkAtPoint(const ArticleView* view, int32_t x, int32_t y);
// 1 when (x, y) lies in the view rectangle widened by App.SurroundingGutter on the left, right and
// top (not the bottom), else 0.
int PointInView(const ArticleView* view, int32_t x, int32_t y);
