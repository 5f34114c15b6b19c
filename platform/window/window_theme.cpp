// The look of the layer's own widgets (scroll bar, menus, bar, tooltips, message boxes): one font,
// the classic grey face with light and dark edges, and mnemonic text.
#include "platform/window/window_internal.h"

namespace {
// Created lazily by UiFont and shared by all the layer's widgets until ReleaseUiFont.
PlatformFont* uiFont;
}  // namespace

// If font creation fails, this returns null and tries again on the next call.
PlatformFont* UiFont() {
    if (!uiFont) {
        FontSpec fontSpec = {};
        fontSpec.height = 13;
        fontSpec.weight = 400;
        uiFont = CreatePlatformFont(fontSpec);
    }
    return uiFont;
}

void ReleaseUiFont() {
    DeleteFont(uiFont);
    uiFont = nullptr;
}

// A one-pixel outline just inside r; the corner pixels are filled twice.
void DrawFrame(DeviceContext* dc, const Rect& r, Colour c) {
    FillRectColour(dc, {r.left, r.top, r.right, r.top + 1}, c);
    FillRectColour(dc, {r.left, r.bottom - 1, r.right, r.bottom}, c);
    FillRectColour(dc, {r.left, r.top, r.left + 1, r.bottom}, c);
    FillRectColour(dc, {r.right - 1, r.top, r.right, r.bottom}, c);
}

// A raised edge has a light top and left with a dark bottom and right; a sunken edge swaps them.
// The dark strokes run the full length, so they own the bottom-left and top-right corners.
void DrawEdge3d(DeviceContext* dc, const Rect& r, int raised) {
    Colour light = raised ? kHighlightColour : kShadowColour;
    Colour dark = raised ? kShadowColour : kHighlightColour;
    FillRectColour(dc, {r.left, r.top, r.right - 1, r.top + 1}, light);
    FillRectColour(dc, {r.left, r.top, r.left + 1, r.bottom - 1}, light);
    FillRectColour(dc, {r.left, r.bottom - 1, r.right, r.bottom}, dark);
    FillRectColour(dc, {r.right - 1, r.top, r.right, r.bottom}, dark);
}

int32_t Utf16Length(const char16_t* s) {
    int32_t n = 0;
    while (s && s[n]) n++;
    return n;
}

int32_t TextWidth(DeviceContext* dc, const char16_t* s, int32_t count) {
    if (count <= 0) return 0;
    TextSize size = {0, 0};
    GetTextExtentFit(dc, s, count, 0, nullptr, &size);
    return size.cx;
}

namespace {

// The text without its '&' markers; *mark receives the index of the underlined character or -1.
int32_t StripMnemonic(const char16_t* s, int32_t count, char16_t* out, int32_t cap, int32_t* mark) {
    // "&&" gives a single '&'. The first lone '&' marks the character after it, and a trailing '&'
    // is kept as text. For example, "E&xit" becomes "Exit" with mark 1. Output stops at cap
    // characters.
    int32_t n = 0;
    *mark = -1;
    for (int32_t i = 0; i < count && n < cap; i++) {
        if (s[i] == u'&' && i + 1 < count) {
            i++;
            if (s[i] != u'&' && *mark < 0) *mark = n;
        }
        out[n++] = s[i];
    }
    return n;
}

}  // namespace

int32_t MnemonicTextWidth(DeviceContext* dc, const char16_t* s, int32_t count) {
    // Text beyond 256 characters is left out of the width.
    char16_t plain[256] = {};
    int32_t mark;
    int32_t n = StripMnemonic(s, count, plain, 256, &mark);
    return TextWidth(dc, plain, n);
}

void DrawMnemonicText(DeviceContext* dc, int32_t x, int32_t y, const char16_t* s, int32_t count) {
    char16_t plain[256] = {};
    int32_t mark;
    int32_t n = StripMnemonic(s, count, plain, 256, &mark);
    DrawTextAt(dc, x, y, plain, n);
    if (mark < 0) return;
    TextMetrics tm;
    GetTextMetrics(dc, &tm);
    // The underline runs under the marked character, one pixel tall and one pixel below the
    // ascent, in the text colour.
    int32_t from = x + TextWidth(dc, plain, mark);
    int32_t to = x + TextWidth(dc, plain, mark + 1);
    FillRectColour(dc, {from, y + tm.ascent + 1, to, y + tm.ascent + 2}, GetTextColour(dc));
}

char16_t MnemonicOf(const char16_t* s, int32_t count) {
    // Skips "&&" pairs and returns the character after the first lone '&', with ASCII lower-case
    // letters made upper-case; it returns 0 when there is none.
    for (int32_t i = 0; i + 1 < count; i++) {
        if (s[i] != u'&') continue;
        if (s[i + 1] == u'&') {
            i++;
            continue;
        }
        char16_t c = s[i + 1];
        return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
    }
    return 0;
}
