// Helpers shared by the article view tests: fixture lessons built record by record, a canvas with a
// device context and a view over it, and measurements made with the view's own fonts so that the
// expected numbers come from the same font the layout uses. No assertions live here.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "content/lettercode.h"
#include "content/records.h"
#include "platform/draw/canvas.h"
#include "platform/draw/gdi.h"
#include "shell/app_state.h"
#include "view/article_view.h"

// A monospaced face: every character, space and hyphen included, has the same advance, so line
// breaks fall at exact character counts. Hebrew letters come out as its missing-glyph box, which has
// the same advance; pictures for a person use kHebrewFace instead.
inline constexpr char16_t kMonoFace[] = u"DejaVu Sans Mono";
inline constexpr char16_t kHebrewFace[] = u"Miriam CLM";

inline FontDesc MakeFontDesc(const char16_t* face, int32_t size, int32_t alef = kAlefUnicode) {
    FontDesc desc = {};
    for (int i = 0; i < 31 && face[i]; i++) desc.faceName[i] = face[i];
    desc.size = size;
    desc.alefCode = alef;
    return desc;
}

// A lesson text built record by record; Bytes() ends it with the end marker and a spare 0, as a
// decompressed lesson is.
struct LessonBuilder {
    std::vector<uint8_t> bytes;

    // Where the next record starts.
    uint32_t Here() const { return uint32_t(bytes.size()); }
    // A text record; returns the offset of its first text byte.
    uint32_t Text(uint8_t flags, uint8_t indent, const std::string& text) {
        bytes.push_back(flags);
        bytes.push_back(indent);
        uint32_t at = Here();
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
        return at;
    }
    void Rule(uint8_t flags, uint8_t code) { bytes.insert(bytes.end(), {flags, code, 0}); }
    // A link record with one or two link bytes as given; returns the offset of its text.
    uint32_t Link(uint8_t flags, std::initializer_list<uint8_t> linkBytes, const std::string& text) {
        bytes.push_back(flags);
        bytes.push_back(0xA0);
        bytes.insert(bytes.end(), linkBytes);
        uint32_t at = Here();
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
        return at;
    }
    void Raw(std::initializer_list<uint8_t> raw) { bytes.insert(bytes.end(), raw); }
    // A malloc'ed copy ended by the end marker; the view takes it over on a successful layout.
    uint8_t* Bytes() const {
        uint8_t* out = static_cast<uint8_t*>(std::malloc(bytes.size() + 2));
        std::memcpy(out, bytes.data(), bytes.size());
        out[bytes.size()] = 0;
        out[bytes.size() + 1] = 0;
        return out;
    }
};

// A white canvas, a device context over all of it and a view on part of it; all released at the end.
struct ViewSurface {
    Canvas* canvas;
    DeviceContext* dc;
    ArticleView* view;

    ViewSurface(int32_t canvasW, int32_t canvasH, Rect viewRect, const FontDesc& font)
        : canvas(CreateCanvas(canvasW, canvasH)),
          dc(CreateDeviceContext(canvas, 0, 0, nullptr)),
          view(CreateArticleView(dc, &viewRect, font, 100)) {}
    ~ViewSurface() {
        DestroyArticleView(view, 1);
        DestroyDeviceContext(dc);
        DestroyCanvas(canvas);
    }
    // Lays out a copy of the lesson (the view owns it on success; otherwise it is freed here).
    int Layout(const LessonBuilder& lesson) {
        uint8_t* text = lesson.Bytes();
        int rc = LayoutLesson(view, text, 1);
        if (rc != 0) std::free(text);
        return rc;
    }
    Colour At(int32_t x, int32_t y) const { return CanvasPixel(canvas, x, y); }
};

// Extent and height of stored bytes in the given style's font, measured as the layout measures.
inline TextSize StyleExtent(ArticleView* view, int style, const std::string& bytes) {
    PlatformFont* kept = SelectStyleFont(view, style);
    if (style & kStyleHebrew) ConvBuffer.alefOverride = App.FontAsciiBase;
    const char16_t* chars =
        ConvertForDisplay(reinterpret_cast<const uint8_t*>(bytes.data()), &ConvBuffer, int32_t(bytes.size()));
    ConvBuffer.alefOverride = kAlefLatin;
    TextSize size = {};
    GetTextExtentFit(view->dc, chars, int32_t(bytes.size()), INT32_MAX, nullptr, &size);
    SelectFont(view->dc, kept);
    return size;
}

inline TextMetrics StyleMetrics(ArticleView* view, int style) {
    PlatformFont* kept = SelectStyleFont(view, style);
    TextMetrics tm;
    GetTextMetrics(view->dc, &tm);
    SelectFont(view->dc, kept);
    return tm;
}

// Counts of pixels of one colour inside a rectangle of the canvas.
inline int CountColour(const Canvas* canvas, const Rect& r, Colour c) {
    int n = 0;
    for (int32_t y = r.top; y < r.bottom; y++)
        for (int32_t x = r.left; x < r.right; x++)
            if (CanvasPixel(canvas, x, y) == c) n++;
    return n;
}

// Whether a pixel is ink: clearly darker than white (anti-aliased edges included).
inline bool IsInk(Colour c) {
    return RedOf(c) + GreenOf(c) + BlueOf(c) < 3 * 200;
}

inline std::string TestOutputDir() {
    const char* env = std::getenv("ORVENDAL_TEST_OUT");
    std::string dir = env && *env ? env : "/tmp";
    mkdir(dir.c_str(), 0777);
    return dir;
}

// Clears the application record to a known start: letter code 1488, no option bits.
inline void ResetViewAppState() {
    ResetAppState();
    App.FontAsciiBase = kAlefUnicode;
    App.Flags = 0;
}
