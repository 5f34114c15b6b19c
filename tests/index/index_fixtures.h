// Helpers shared by the index list tests: index lists built record by record, a canvas with a device
// context and an index view over it, the box pictures loaded as the program loads them, and the
// advance of one character of the monospaced face. No assertions live here.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "content/records.h"
#include "index/index_view.h"
#include "platform/window/window.h"
#include "tests/view/view_fixtures.h"

// An index list built record by record; List() ends it with the end marker.
struct IndexBuilder {
    std::vector<uint8_t> bytes;

    // Adds a record; returns the offset of its text.
    uint32_t Add(uint16_t id, uint8_t style, uint8_t level, const std::string& text) {
        bytes.push_back(uint8_t(id & 0xFF));
        bytes.push_back(uint8_t(id >> 8));
        bytes.push_back(style);
        bytes.push_back(level);
        uint32_t at = uint32_t(bytes.size());
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
        return at;
    }
    uint32_t Leaf(uint16_t lesson, uint8_t style, uint8_t level, const std::string& text) {
        return Add(uint16_t(0x4000 | lesson), style, level, text);
    }
    uint32_t Heading(uint16_t number, uint8_t style, uint8_t level, const std::string& text) {
        return Add(uint16_t(0x8000 | number), style, level, text);
    }
    // A malloc'ed copy ended by the end marker; the view takes it over on a successful layout.
    IndexList List() const {
        uint32_t n = uint32_t(bytes.size()) + 5;
        uint8_t* out = static_cast<uint8_t*>(std::calloc(n, 1));
        if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
        return IndexList{out, n};
    }
};

// A white canvas, a device context over it and an index view on part of it, with the box pictures
// in App; all released at the end.
struct IndexSurface {
    Canvas* canvas;
    DeviceContext* dc;
    IndexView* view;

    IndexSurface(int32_t canvasW, int32_t canvasH, Rect viewRect, const FontDesc& font)
        : canvas(CreateCanvas(canvasW, canvasH)), dc(CreateDeviceContext(canvas, 0, 0, nullptr)) {
        ResetViewAppState();
        App.ClosedBitmap = LoadBitmapResource(201);
        App.OpenBitmap = LoadBitmapResource(202);
        App.LeafBitmap = LoadBitmapResource(203);
        view = CreateIndexView(dc, &viewRect, font, kIndexInitialCapacity);
    }
    ~IndexSurface() {
        DestroyIndexView(view, 1);
        DestroyDeviceContext(dc);
        DestroyCanvas(canvas);
        DeleteBitmap(App.ClosedBitmap);
        DeleteBitmap(App.OpenBitmap);
        DeleteBitmap(App.LeafBitmap);
        App.ClosedBitmap = App.OpenBitmap = App.LeafBitmap = nullptr;
    }
    // Lays out the list (the view owns it on success; otherwise it is freed here).
    int Layout(const IndexBuilder& b) { return Layout(b.List()); }
    int Layout(IndexList list) {
        int rc = LayoutIndex(view, list, 1);
        if (rc != 0) std::free(list.bytes);
        return rc;
    }
    // The advance of one character in the font of `style` (the face is monospaced).
    int32_t Advance(uint8_t style = 0x01) {
        PlatformFont* kept = SelectIndexFont(view, style);
        TextSize size = {};
        GetTextExtentFit(dc, u"x", 1, INT32_MAX, nullptr, &size);
        SelectFont(dc, kept);
        return size.cx;
    }
    int32_t Height(uint8_t style = 0x01) {
        PlatformFont* kept = SelectIndexFont(view, style);
        TextMetrics tm;
        GetTextMetrics(dc, &tm);
        SelectFont(dc, kept);
        return tm.height;
    }
    const IndexLine& Line(uint32_t i) const { return view->lines[i]; }
    int32_t Indent(uint32_t i) const { return IndexLineIndent(view, view->lines[i]); }
    bool Visible(uint32_t i) const { return (view->lines[i].style & kIndexStyleVisible) != 0; }
    // The ids of the visible lines in order.
    std::vector<uint16_t> VisibleIds() const {
        std::vector<uint16_t> ids;
        for (uint32_t i = 0; view->lines[i].style; i++)
            if (Visible(i)) ids.push_back(view->lines[i].id);
        return ids;
    }
};
