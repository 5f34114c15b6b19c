// orvendal-tool render: lays a lesson out in an article view on our canvas and writes what the view
// draws to a PNG, so that a person, a test or a bug report can look at a lesson without a window.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "content/content.h"
#include "content/lettercode.h"
#include "platform/draw/canvas.h"
#include "platform/draw/gdi.h"
#include "platform/services/system.h"
#include "platform/window/scale.h"
#include "shell/app_state.h"
#include "tools/commands.h"
#include "view/article_view.h"

namespace {

// The defaults are a 480 x 720 view at the first line with no selection. An empty face and font
// size 0 go to the view unchanged.
struct RenderOptions {
    long lesson = 0;
    const char* out = nullptr;
    long width = 480, height = 720;
    const char* face = "";
    long fontSize = 0;
    long alef = kAlefUnicode;
    long line = 0;
    bool reverse = false;
    bool backLink = false;
    long selStart = 0, selEnd = 0;
    long maxTextWidth = kMaxTextWidthComfortable;
    int32_t scale = kScaleOne;
};

// Every call names the problem first, so the status is always 2.
int RenderUsage(const char* problem) {
    std::fprintf(stderr, "orvendal-tool render: %s\n", problem);
    std::fprintf(
        stderr,
        "usage: orvendal-tool render N -o FILE.png [--size WxH] [--font FACE] [--font-size PX]\n"
        "           [--alef 97|224|1488] [--line K] [--reverse] [--back-link] [--select START:END]\n"
        "           [--max-text-width PX]   (0: no column; default about 70 characters, as the reader)\n"
        "           [--scale S]   (device pixels per pixel: 1.25, 1.5, 2; the size stays WxH at scale 1)\n");
    return 2;
}

// Returns 0 when the arguments are good, else the usage code after saying what is wrong.
int ParseOptions(int argc, char** argv, RenderOptions* o) {
    for (int i = 0; i < argc; i++) {
        const char* arg = argv[i];
        // value is the next argument, if any. takesValue decides whether the loop skips it after
        // the flag is handled.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        bool takesValue = true;
        if (!std::strcmp(arg, "--reverse")) {
            o->reverse = true;
            takesValue = false;
        } else if (!std::strcmp(arg, "--back-link")) {
            o->backLink = true;
            takesValue = false;
        } else if (arg[0] != '-' && !o->lesson) {
            // The upper bound is 0xFFFF - 1000 = 64535.
            if (!ParseLong(arg, 1, 0xFFFF - 1000, &o->lesson))
                return RenderUsage("N must be a lesson number");
            takesValue = false;
        } else if (!value) {
            return RenderUsage("unknown argument or missing value");
        } else if (!std::strcmp(arg, "-o")) {
            o->out = value;
        } else if (!std::strcmp(arg, "--size")) {
            if (!ParsePair(value, 'x', 1, 0xFFFF, &o->width, &o->height))
                return RenderUsage("--size wants WxH");
        } else if (!std::strcmp(arg, "--font")) {
            o->face = value;
        } else if (!std::strcmp(arg, "--font-size")) {
            // Negative sizes down to -500 are accepted and passed to the font as given.
            if (!ParseLong(value, -500, 500, &o->fontSize)) return RenderUsage("--font-size wants pixels");
        } else if (!std::strcmp(arg, "--alef")) {
            if (!ParseLong(value, 0, 0xFFFF, &o->alef) ||
                (o->alef != kAlefLatin && o->alef != kAlefCodePage && o->alef != kAlefUnicode))
                return RenderUsage("--alef wants 97, 224 or 1488");
        } else if (!std::strcmp(arg, "--line")) {
            if (!ParseLong(value, 0, 0xFFFF, &o->line)) return RenderUsage("--line wants a line unit");
        } else if (!std::strcmp(arg, "--max-text-width")) {
            if (!ParseLong(value, 0, 0xFFFF, &o->maxTextWidth))
                return RenderUsage("--max-text-width wants pixels");
        } else if (!std::strcmp(arg, "--scale")) {
            o->scale = ParseScaleText(value);
            // ParseScaleText returns 0 for text it cannot take, and that is reported as an error.
            if (!o->scale) return RenderUsage("--scale wants a number from 0.5 to 4");
        } else if (!std::strcmp(arg, "--select")) {
            // An empty selection (START equal to END) is allowed, but END before START is not.
            if (!ParsePair(value, ':', 0, 0xFFFF, &o->selStart, &o->selEnd) || o->selEnd < o->selStart)
                return RenderUsage("--select wants START:END text offsets");
        } else {
            return RenderUsage("unknown argument");
        }
        // Steps over the value this flag used.
        if (takesValue) i++;
    }
    if (!o->lesson) return RenderUsage("which lesson?");
    if (!o->out) return RenderUsage("-o FILE.png is required");
    return 0;
}

// Lays the lesson out in a view filling the canvas and draws it. Returns 0 or prints why not.
int DrawLesson(const RenderOptions& o, DeviceContext* dc, uint8_t* text) {
    FontDesc font = {};
    // The face is converted into at most 32 units, and the last one is then forced to 0 so the
    // name is always terminated.
    Utf8ToUtf16(o.face, font.faceName, 32);
    font.faceName[31] = 0;
    font.size = int32_t(o.fontSize);
    font.alefCode = int32_t(o.alef);
    Rect rect = {0, 0, int32_t(o.width), int32_t(o.height)};
    ArticleView* view = CreateArticleView(dc, &rect, font, 100);
    if (!view) {
        // On its failure paths DrawLesson frees text itself, so the caller must not free it again.
        std::free(text);
        std::fprintf(stderr, "orvendal-tool: no memory for the view\n");
        return 1;
    }
    int rc = LayoutLesson(view, text, 1);
    if (rc != 0) {
        std::free(text);
        DestroyArticleView(view, 1);
        std::fprintf(stderr, "orvendal-tool: lesson %ld: layout failed (%d)\n", o.lesson, rc);
        return 1;
    }
    // Scroll position, back-link flag and selection are set after layout and just before drawing.
    // The casts keep each value's low 16 bits.
    view->firstLine = uint16_t(o.line);
    view->viewFlags = o.backLink ? kViewShowBackLink : 0;
    view->selStart = uint16_t(o.selStart);
    view->selEnd = uint16_t(o.selEnd);
    DrawArticle(view, 1);
    // The printed counts come from the view after layout and drawing, for checking a lesson's
    // layout without looking at the PNG.
    std::printf("lesson %ld: %u lines, %u line units, scroll limit %u, first line %u, %d units on the page\n",
                o.lesson, view->recordCount, view->lineCount, view->scrollLimit, view->firstLine,
                view->pageLines);
    DestroyArticleView(view, 1);
    return 0;
}

}  // namespace

int CmdRender(int argc, char** argv) {
    RenderOptions o;
    if (int rc = ParseOptions(argc, argv, &o)) return rc;
    // The state is reset first so that only the options below decide the flags, letter code and
    // text column.
    ResetAppState();
    App.FontAsciiBase = int32_t(o.alef);
    App.Flags = o.reverse ? kFlagReverse : 0;
    App.MaxTextWidth = int32_t(o.maxTextWidth);

    int32_t error = 0;
    uint8_t* text = LoadLesson(int32_t(o.lesson), &error);
    if (!text) {
        std::fprintf(stderr, "orvendal-tool: lesson %ld cannot be loaded (code %d)\n", o.lesson, error);
        return 1;
    }
    // The canvas is sized in device pixels via DeviceCoord and carries the scale. The view
    // rectangle stays at WxH.
    Canvas* canvas = CreateCanvas(DeviceCoord(o.width, o.scale), DeviceCoord(o.height, o.scale));
    if (canvas) canvas->scale = o.scale;
    DeviceContext* dc = canvas ? CreateDeviceContext(canvas, 0, 0, nullptr) : nullptr;
    int rc = 1;
    // With no device context, text is freed here. Otherwise DrawLesson takes care of it on its
    // failure paths.
    if (!dc) {
        std::free(text);
        std::fprintf(stderr, "orvendal-tool: no memory for a %ldx%ld canvas\n", o.width, o.height);
    } else if (DrawLesson(o, dc, text) == 0) {
        // The PNG is written only when drawing succeeded. A write failure makes the status 1.
        rc = WriteCanvasPng(canvas, o.out) == 0 ? 0 : 1;
        if (rc) std::fprintf(stderr, "orvendal-tool: cannot write %s\n", o.out);
    }
    DestroyDeviceContext(dc);
    DestroyCanvas(canvas);
    return rc;
}
