// Laying the index records out: every title reversed into reading order and broken into right-aligned
// lines at the last space that fits, indented by its level.
#include <cstdlib>
#include <cstring>

#include "content/lettercode.h"
#include "content/records.h"
#include "index/index_view.h"

namespace {

constexpr uint16_t kIndexLineGrowth = 128;
constexpr uint8_t kIndexStyleKeeper = 0x20;
// Line offsets are 16-bit: a list must lie within the first 64 KB.
constexpr uint32_t kLargestIndexData = 0xFFFF;

struct IndexLayout {
    IndexView* view;
    const uint8_t* data;
    uint32_t i;  // the next line to write
    int32_t lineHeight;
};

int32_t FontHeight(DeviceContext* dc) {
    TextMetrics tm;
    GetTextMetrics(dc, &tm);
    return tm.height;
}

// Whether the list is one the view can take: a first record with text, every record within the
// bytes, and offsets that fit in 16 bits.
bool AcceptableIndex(IndexList data) {
    if (data.length > kLargestIndexData) return false;
    IndexRecord r;
    if (NextIndexRecord(data.bytes, data.length, 0, &r) != kWalkRecord || r.textLength == 0) return false;
    uint32_t off = 0;
    int rc;
    while ((rc = NextIndexRecord(data.bytes, data.length, off, &r)) == kWalkRecord) off = r.next;
    return rc == kWalkEnd;
}

// Makes room for line `i`. Returns 0, or -2 with line i zeroed when the array cannot grow.
int RoomForLine(IndexView* view, uint32_t i) {
    if (i < view->capacity) return kViewOk;
    uint32_t grown = uint32_t(view->capacity) + kIndexLineGrowth;
    IndexLine* lines = nullptr;
    if (grown <= 0xFFFF) lines = static_cast<IndexLine*>(CheckedAlloc((size_t(grown) + 1) * sizeof(IndexLine)));
    if (!lines) {
        view->lines[i] = IndexLine{};
        return kViewNoMemory;
    }
    std::memcpy(lines, view->lines, size_t(view->capacity) * sizeof(IndexLine));
    std::free(view->lines);
    view->lines = lines;
    view->capacity = uint16_t(grown);
    return kViewOk;
}

// Of the `remaining` characters at q (reading order), how many make the line and their extent: as
// many as fit in `avail` pixels, backed up to the last space when that would end inside a word, and
// at least one, so that a view narrower than a letter still uses the text up.
void FitIndexLine(DeviceContext* dc, const uint8_t* q, int32_t remaining, int32_t avail, int32_t* count,
                  int32_t* extent) {
    int32_t fit = remaining, e = avail;
    MeasureFit(dc, q, &e, &fit);
    if (fit > 0 && fit < remaining && q[fit] != ' ') {
        for (int32_t b = fit - 1; b >= 1; b--) {
            if (q[b] != ' ') continue;
            fit = b;
            e = INT32_MAX;
            MeasureFit(dc, q, &e, &fit);
            break;
        }
    }
    if (fit == 0) {
        fit = 1;
        e = INT32_MAX;
        MeasureFit(dc, q, &e, &fit);
        fit = 1;
    }
    *count = fit;
    *extent = e;
}

void StoreLine(IndexLayout* st, const IndexRecord& r, uint32_t used, int32_t count, int32_t extent,
               int32_t indent) {
    IndexView* view = st->view;
    int32_t x = view->left + view->width - indent - extent;
    IndexLine& line = view->lines[st->i++];
    line.textOffset = uint16_t(r.textOffset + r.textLength - used - uint32_t(count));
    line.count = uint16_t(count);
    line.x = uint16_t(x > 0 ? x : 0);
    line.extent = uint16_t(extent);
    line.height = uint16_t(st->lineHeight);
    line.id = r.id;
    // A style of 0 ends the lines; one whose only bits are the visible and open bits would become
    // 0 when its section closes, so it carries 0x20, which means nothing in an index record.
    line.style = uint8_t((r.style & 0x3F) ? r.style : r.style | kIndexStyleKeeper);
    if (r.style & kIndexStyleVisible) view->visibleCount++;
}

// Breaks one record's title into lines. Returns 0, or -2 when memory ran out.
int LayoutEntry(IndexLayout* st, const IndexRecord& r, int32_t indent) {
    uint32_t n = r.textLength;
    uint8_t* reading = static_cast<uint8_t*>(CheckedAlloc(n + 1));
    if (!reading) return kViewNoMemory;
    for (uint32_t k = 0; k < n; k++) reading[k] = st->data[r.textOffset + n - 1 - k];
    reading[n] = 0;
    uint32_t used = 0;
    int rc = kViewOk;
    while (used < n) {
        while (used < n && reading[used] == ' ') used++;
        if (used == n) break;
        rc = RoomForLine(st->view, st->i);
        if (rc != kViewOk) break;
        int32_t count = 0, extent = 0;
        FitIndexLine(st->view->dc, reading + used, int32_t(n - used), st->view->width - indent, &count, &extent);
        StoreLine(st, r, used, count, extent, indent);
        used += uint32_t(count);
    }
    std::free(reading);
    return rc;
}

// Lays out every record; returns 0 or -2.
int LayoutRecords(IndexLayout* st, IndexList data) {
    IndexView* view = st->view;
    uint8_t current = kStylePlain;
    IndexRecord r;
    for (uint32_t off = 0; NextIndexRecord(data.bytes, data.length, off, &r) == kWalkRecord; off = r.next) {
        int32_t indent = int32_t(r.level) * kIndexLevelIndent;
        if (StyleValue(r.style ^ current)) {
            SelectIndexFont(view, r.style);
            st->lineHeight = FontHeight(view->dc);
        }
        current = r.style;
        if (indent >= view->width) indent = 0;
        if (LayoutEntry(st, r, indent) != kViewOk) return kViewNoMemory;
    }
    return kViewOk;
}

}  // namespace

int LayoutIndex(IndexView* view, IndexList data, int release) {
    if (!view) return kViewMissing;
    view->visibleCount = 0;
    view->scrollLimit = 0;
    if (!data.bytes) {
        if (release) {
            std::free(view->data);
            view->data = nullptr;
            view->dataLength = 0;
        }
        return kIndexNoData;
    }
    if (!AcceptableIndex(data)) return kViewRefused;
    if (release && view->data && view->data != data.bytes) {
        std::free(view->data);
        view->data = nullptr;
        view->dataLength = 0;
    }
    if (!view->lines || !view->capacity) {
        std::free(view->lines);
        view->capacity = 0;
        view->lines = static_cast<IndexLine*>(CheckedAlloc((size_t(kIndexLineGrowth) + 1) * sizeof(IndexLine)));
        if (!view->lines) return kViewNoMemory;
        view->capacity = kIndexLineGrowth;
    }
    // Every title is Hebrew, whatever its style byte says.
    ConvBuffer.alefOverride = App.FontAsciiBase;
    IndexLayout st = {view, data.bytes, 0, 0};
    PlatformFont* kept = SelectIndexFont(view, kStylePlain);
    st.lineHeight = FontHeight(view->dc);
    int rc = LayoutRecords(&st, data);
    SelectFont(view->dc, kept);
    ConvBuffer.alefOverride = kAlefLatin;
    if (rc != kViewOk) {
        // The program is shutting down; leave a list that draws nothing.
        view->lines[0] = IndexLine{};
        view->lineCount = view->visibleCount = 0;
        return rc;
    }
    view->lines[st.i] = IndexLine{};
    view->lineCount = uint16_t(st.i);
    view->data = data.bytes;
    view->dataLength = data.length;
    ComputeIndexScrollLimit(view);
    return kViewOk;
}
