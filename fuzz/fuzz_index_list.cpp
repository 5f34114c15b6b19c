// The index list on arbitrary index bytes and bookmark words: the Bookmarks section and the merge,
// the layout at two sizes, the current lesson's section, every heading toggled, taps over the view,
// the open state saved and restored, scrolling and drawing. Nothing may read or write outside its
// buffers, and the counts must agree with the lines.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "content/records.h"
#include "index/bookmark_section.h"
#include "index/index_sections.h"
#include "index/index_view.h"
#include "platform/draw/canvas.h"
#include "platform/draw/gdi.h"
#include "shell/app_state.h"

namespace {

void CheckCounts(const IndexView* v) {
    uint32_t lines = 0, visible = 0;
    for (; v->lines && v->lines[lines].style; lines++)
        if (v->lines[lines].style & kIndexStyleVisible) visible++;
    if (v->lineCount && (lines != v->lineCount || visible != v->visibleCount)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Byte 0: how many bookmark words follow the first three bytes; byte 1: the current lesson;
    // byte 2: the width. The index records follow the bookmark words.
    if (size < 3 || size > 4096) return 0;
    static Canvas* canvas = CreateCanvas(320, 240);
    static DeviceContext* dc = CreateDeviceContext(canvas, 0, 0, nullptr);
    uint32_t marks = data[0] % 8;
    uint16_t lesson = data[1];
    int32_t width = 20 + data[2];
    data += 3;
    size -= 3;
    uint16_t list[9] = {};
    if (size < 2 * marks) return 0;
    for (uint32_t k = 0; k < marks; k++) list[k] = uint16_t(data[2 * k] | data[2 * k + 1] << 8);
    data += 2 * marks;
    size -= 2 * marks;
    uint32_t count = 0;
    while (count < marks && list[count]) count++;
    App.BookmarkList = count ? list : nullptr;
    App.BookmarkCount = uint16_t(count);
    App.FontAsciiBase = 1488;

    uint8_t* bytes = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (size) std::memcpy(bytes, data, size);
    IndexList shown = AddBookmarkSection(IndexList{bytes, uint32_t(size)});
    Rect r = {0, 0, width, 200};
    FontDesc font = {};
    font.size = 12;
    IndexView* v = CreateIndexView(dc, &r, font, 4);
    if (LayoutIndex(v, shown, 1) != 0) std::free(shown.bytes);
    CheckCounts(v);
    OpenSectionOfLesson(v, lesson);
    ComputeIndexScrollLimit(v);
    CheckCounts(v);
    // Each toggle redraws the view; a few sections show every way of opening and closing.
    for (uint32_t i = 0, toggled = 0; i < v->lineCount && i < 64 && toggled < 6; i++) {
        if (!IsIndexSection(v->lines[i].id)) continue;
        ToggleSection(v, i);
        toggled++;
    }
    CheckCounts(v);
    for (int32_t y = -5; y < 210; y += 7) HitTestIndex(v, width / 2 + y % 11, y);
    CheckCounts(v);
    uint16_t* saved = SaveOpenState(v);
    ResizeIndexView(v, width + 60, 150);
    RestoreOpenState(v, saved);
    std::free(saved);
    CheckCounts(v);
    ScrollIndex(v, 1000, 1, 1);
    ScrollIndex(v, -3, 1, 0);
    DrawIndex(v, 1);
    DestroyIndexView(v, 1);
    App.BookmarkList = nullptr;
    App.BookmarkCount = 0;
    return 0;
}
