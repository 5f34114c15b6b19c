// The index list view: the book's table of contents laid out as a collapsible list of right-aligned
// entries, each with its box picture, drawn through a device context its dialog owns. It owns the
// index data it shows, its lines and its fonts. Taps, opening and closing sections and keeping the
// open state across a new layout are in index/index_sections.h; the dialog is in index/index_dialog.h.
#pragma once

#include <cstdint>

#include "platform/draw/gdi.h"
#include "shell/app_state.h"
#include "view/article_view.h"

// A list of index records: malloc'ed bytes ending with the end marker, `length` bytes that may be
// read. bytes nullptr is no list.
struct IndexList {
    uint8_t* bytes;
    uint32_t length;
};

// One laid-out line: a slice of one entry's title. The lines of an entry follow each other with the
// same id, the first holding the end of the stored title; a line with style 0 ends the array.
struct IndexLine {
    uint16_t textOffset;  // offset in the data of the line's first stored byte
    uint16_t count;       // stored bytes on the line
    uint16_t x;           // left edge of the text in view coordinates
    uint16_t extent;      // width of the text in pixels
    uint16_t height;      // text height of the entry's font
    uint16_t id;          // the entry's id word
    uint8_t style;        // the entry's style byte; bits 0x80 (visible) and 0x40 (open) change
};

struct IndexView {
    IndexLine* lines;    // capacity + 1 lines, owned
    DeviceContext* dc;   // the dialog's; never released by the view
    uint8_t* data;       // the records the lines refer to, owned
    int32_t linesDrawn;  // lines the last draw put on the screen
    FontDesc font;       // the view's own copy
    StyleFont* fonts;    // head of the font cache, owned
    int32_t left, top, width, height;
    uint16_t firstLine;     // visible lines scrolled off above the view
    uint16_t visibleCount;  // lines with the visible bit
    uint16_t lineCount;
    uint16_t capacity;
    uint16_t scrollLimit;   // largest useful firstLine
    uint32_t dataLength;    // bytes of data that may be read
    uint16_t currentEntry;  // the keyboard's row: its entry's place in the list + 1 (0: none)
};

constexpr int32_t kIndexLevelIndent = 13;  // pixels per level
constexpr int32_t kIndexBoxSize = 9;       // the box pictures are 9 x 9
constexpr int32_t kIndexBoxGap = 4;        // between an entry's text and its box
constexpr uint16_t kIndexInitialCapacity = 100;

// Result codes besides kViewOk, kViewMissing (-1), kViewNoMemory (-2) and kViewRefused (-4).
constexpr int kIndexNoData = 2;  // LayoutIndex without data
constexpr int kIndexNoDraw = 1;  // ScrollIndex drew nothing

// A new view on `dc`, placed at `rect` (nullptr: empty), with its own copy of `font` and room for
// `capacity` lines (0: the first layout allocates 128). Returns nullptr without a device context or
// when memory is short (reported by CheckedAlloc); a view whose lines could not be had is returned
// without them. Release with DestroyIndexView(view, 1).
IndexView* CreateIndexView(DeviceContext* dc, const Rect* rect, const FontDesc& font, uint16_t capacity);
// Lays the records of `data` out for the view's width. Returns 0; 2 without data (with `release`
// the held data is freed first); -1 without a view; -2 when memory ran out; -4 for data whose first
// record is the end marker or has no text, that ends before its end marker or that is 64 KB or
// longer (nothing but the counts changes). On success the view owns data.bytes; with `release` the
// data it held before is freed.
int LayoutIndex(IndexView* view, IndexList data, int release);
// New width and height (left and top stay), then the layout of the held data again, which brings
// back the records' stored visible and open bits. Returns as LayoutIndex, or -5 for a size not above
// 0 (nothing changes: a collapsed window keeps its list).
int ResizeIndexView(IndexView* view, int32_t width, int32_t height);
// Frees the data, the lines and the fonts; the view itself too when `release` is not 0.
void DestroyIndexView(IndexView* view, int release);
// Selects the font of style key value & 0x1F (made on first use with the article view's size rules);
// with kStyleSetColour also sets the text colour: blue for large bold, black for everything else.
// Returns the font selected before; nullptr without a view.
PlatformFont* SelectIndexFont(IndexView* view, int value);
// Draws the visible lines that fit from firstLine, with each entry's box beside its first line on
// the screen; fills the view white first when `erase` is set. Sets linesDrawn. Returns 0, or -1
// without data or lines. The DC's font and text colour are restored.
int DrawIndex(IndexView* view, int erase);
// Moves firstLine by delta (not below 0; with `clamp`, or past the visible count, not past the scroll
// limit). Returns -1 without a view; 1 when nothing was drawn (redraw 0, or redraw 1 and no move);
// else DrawIndex's result after erasing.
int ScrollIndex(IndexView* view, int32_t delta, int redraw, int clamp);
// Sets scrollLimit to the first line that brings the last visible line to the bottom (0 when all
// fit) and returns it; -1, changing nothing, without lines or visible lines.
int ComputeIndexScrollLimit(IndexView* view);

// ---- Shared by the view and its sections (index_view.cpp) ----

// The indent of a line: left + width - x - extent.
int32_t IndexLineIndent(const IndexView* view, const IndexLine& line);
// Whether line b continues the entry of line a (b after a): the same id and an earlier stretch of
// the same title. Two entries with one id (a bookmark and its lesson) are told apart this way.
bool SameIndexEntry(const IndexLine& a, const IndexLine& b);
// The index of the line where the page starts: firstLine visible lines passed, hidden ones skipped.
uint32_t IndexPageStart(const IndexView* view);
