// Dialog templates: the compiled byte form (written by the resource compiler, read at run time) and
// the parsed record. Reading checks every count and length against the bytes that remain, so damaged
// bytes give nullptr, never a read outside them. This file needs nothing of the window layer but its
// header, so the resource compiler builds it too.
#include <cstdlib>
#include <cstring>

#include "platform/services/alloc.h"
#include "platform/window/dialog.h"

namespace {

struct Reader {
    const uint8_t* p;
    uint32_t left;
    bool ok;
};

uint32_t ReadUnsigned(Reader* r, uint32_t bytes) {
    if (!r->ok || r->left < bytes) {
        r->ok = false;
        return 0;
    }
    uint32_t v = 0;
    for (uint32_t i = 0; i < bytes; i++) v |= uint32_t(r->p[i]) << (8 * i);
    r->p += bytes;
    r->left -= bytes;
    return v;
}

// Steps over bytes that the first pass only checks.
void SkipBytes(Reader* r, uint32_t bytes) {
    if (!r->ok || r->left < bytes) {
        r->ok = false;
        return;
    }
    r->p += bytes;
    r->left -= bytes;
}

int16_t ReadI16(Reader* r) {
    return int16_t(uint16_t(ReadUnsigned(r, 2)));
}

// Checks a string in place; *units gets its length and *at its first byte. A zero unit inside it is
// refused: the template keeps its strings 0-terminated, so it would cut the string short.
void SkipString(Reader* r, uint32_t* units, const uint8_t** at) {
    *units = ReadUnsigned(r, 2);
    *at = r->p;
    if (*units > kMaxDialogString || r->left < *units * 2u) {
        r->ok = false;
        return;
    }
    for (uint32_t i = 0; i < *units; i++)
        if (r->p[2 * i] == 0 && r->p[2 * i + 1] == 0) r->ok = false;
    r->p += *units * 2u;
    r->left -= *units * 2u;
}

// Copies a checked string into the block, terminated; returns it.
const char16_t* CopyString(const uint8_t* at, uint32_t units, char16_t** out) {
    char16_t* s = *out;
    for (uint32_t i = 0; i < units; i++) s[i] = char16_t(at[2 * i] | (at[2 * i + 1] << 8));
    s[units] = 0;
    *out += units + 1;
    return s;
}

struct Writer {
    uint8_t* out;
    uint32_t cap;
    uint32_t size;
};

void Put(Writer* w, uint32_t v, uint32_t bytes) {
    for (uint32_t i = 0; i < bytes; i++, w->size++)
        if (w->out && w->size < w->cap) w->out[w->size] = uint8_t(v >> (8 * i));
}

uint32_t Units(const char16_t* s) {
    uint32_t n = 0;
    while (s && s[n]) n++;
    return n;
}

void PutString(Writer* w, const char16_t* s) {
    uint32_t n = Units(s);
    Put(w, n, 2);
    for (uint32_t i = 0; i < n; i++) Put(w, s[i], 2);
}

void PutBox(Writer* w, int16_t x, int16_t y, int16_t cx, int16_t cy) {
    Put(w, uint16_t(x), 2);
    Put(w, uint16_t(y), 2);
    Put(w, uint16_t(cx), 2);
    Put(w, uint16_t(cy), 2);
}

}  // namespace

DialogTemplate* ParseDialogTemplate(const uint8_t* bytes, uint32_t size) {
    if (!bytes) return nullptr;
    Reader r = {bytes, size, true};
    if (ReadUnsigned(&r, 2) != kDialogTemplateMagic || ReadUnsigned(&r, 2) != 1) return nullptr;
    DialogTemplate head = {};
    head.style = ReadUnsigned(&r, 4);
    head.exStyle = ReadUnsigned(&r, 4);
    head.x = ReadI16(&r);
    head.y = ReadI16(&r);
    head.cx = ReadI16(&r);
    head.cy = ReadI16(&r);
    head.pointSize = uint16_t(ReadUnsigned(&r, 2));
    head.itemCount = uint16_t(ReadUnsigned(&r, 2));
    if (!r.ok || head.itemCount > kMaxDialogItems) return nullptr;
    // First pass: check everything and count the characters the block must hold.
    uint32_t chars = 0, units;
    const uint8_t* at;
    SkipString(&r, &units, &at);
    chars += units + 1;
    SkipString(&r, &units, &at);
    chars += units + 1;
    for (uint32_t i = 0; i < head.itemCount && r.ok; i++) {
        SkipBytes(&r, 4 + 4 + 8 + 4);
        for (int k = 0; k < 2; k++) {
            SkipString(&r, &units, &at);
            chars += units + 1;
        }
        ReadUnsigned(&r, 2);
    }
    if (!r.ok || r.left != 0) return nullptr;
    size_t blockSize =
        sizeof(DialogTemplate) + head.itemCount * sizeof(DialogItemTemplate) + chars * sizeof(char16_t);
    uint8_t* block = static_cast<uint8_t*>(AllocZeroed(1, blockSize));
    if (!block) return nullptr;
    DialogTemplate* tpl = reinterpret_cast<DialogTemplate*>(block);
    DialogItemTemplate* items = reinterpret_cast<DialogItemTemplate*>(block + sizeof(DialogTemplate));
    char16_t* text = reinterpret_cast<char16_t*>(block + sizeof(DialogTemplate) +
                                                 head.itemCount * sizeof(DialogItemTemplate));
    // Second pass over checked bytes.
    *tpl = head;
    r = {bytes + 24, size - 24, true};
    SkipString(&r, &units, &at);
    tpl->caption = CopyString(at, units, &text);
    SkipString(&r, &units, &at);
    tpl->fontFace = CopyString(at, units, &text);
    for (uint32_t i = 0; i < head.itemCount; i++) {
        DialogItemTemplate& it = items[i];
        it.style = ReadUnsigned(&r, 4);
        it.exStyle = ReadUnsigned(&r, 4);
        it.x = ReadI16(&r);
        it.y = ReadI16(&r);
        it.cx = ReadI16(&r);
        it.cy = ReadI16(&r);
        it.id = int32_t(ReadUnsigned(&r, 4));
        SkipString(&r, &units, &at);
        it.className = CopyString(at, units, &text);
        SkipString(&r, &units, &at);
        it.text = CopyString(at, units, &text);
        it.imageId = uint16_t(ReadUnsigned(&r, 2));
    }
    tpl->items = items;
    return tpl;
}

void FreeDialogTemplate(DialogTemplate* tpl) {
    std::free(tpl);
}

uint32_t EncodeDialogTemplate(const DialogTemplate* tpl, uint8_t* out, uint32_t cap) {
    if (!tpl || tpl->itemCount > kMaxDialogItems || (tpl->itemCount && !tpl->items)) return 0;
    if (Units(tpl->caption) > kMaxDialogString || Units(tpl->fontFace) > kMaxDialogString) return 0;
    for (uint32_t i = 0; i < tpl->itemCount; i++)
        if (Units(tpl->items[i].className) > kMaxDialogString || Units(tpl->items[i].text) > kMaxDialogString)
            return 0;
    Writer measure = {nullptr, 0, 0};
    Writer* passes[2] = {&measure, nullptr};
    Writer real = {out, cap, 0};
    passes[1] = &real;
    for (Writer* w : passes) {
        Put(w, kDialogTemplateMagic, 2);
        Put(w, 1, 2);
        Put(w, tpl->style, 4);
        Put(w, tpl->exStyle, 4);
        PutBox(w, tpl->x, tpl->y, tpl->cx, tpl->cy);
        Put(w, tpl->pointSize, 2);
        Put(w, tpl->itemCount, 2);
        PutString(w, tpl->caption);
        PutString(w, tpl->fontFace);
        for (uint32_t i = 0; i < tpl->itemCount; i++) {
            const DialogItemTemplate& it = tpl->items[i];
            Put(w, it.style, 4);
            Put(w, it.exStyle, 4);
            PutBox(w, it.x, it.y, it.cx, it.cy);
            Put(w, uint32_t(it.id), 4);
            PutString(w, it.className);
            PutString(w, it.text);
            Put(w, it.imageId, 2);
        }
        if (w == &measure && (!out || cap < measure.size)) return measure.size;
    }
    return real.size;
}
