#include "export/rtf.h"

#include <cstdlib>
#include <cstring>

#include "platform/services/alloc.h"
#include "shell/app_state.h"

// Word processors draw right-to-left text in the font and size of its "associated" properties (af,
// afs) rather than f and fs: rtlch af0 afs20 give the Hebrew the same David at 10 points, where a
// header without them leaves it in the word processor's default face.
const char kRtfHeader[] =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fcharset177\\cpg1255 David;}}{\\colortbl\\red0\\green0\\blue0;"
    "\\red255\\green255\\blue255;\\red255\\green0\\blue0;}\\rtldoc\\pard\\rtlpar\\qr\\lang1033\\f0\\fs20"
    "\\rtlch\\af0\\afs20\\uc0\r\n";
const char kRtfSeparator[] = "\\qc\\cf2\\fs72\\b*  *  *  *  *\\b0\\par\\par\\qr\\fs20\\cf0\r\n";
const char kRtfClosing[] = "}\r\n";

const Decomposition DecompositionTable[] = {
    {0xFB2A, {0x05E9, 0x05C1, 0}},      {0xFB2B, {0x05E9, 0x05C2, 0}},
    {0xFB2C, {0x05E9, 0x05BC, 0x05C1}}, {0xFB2D, {0x05E9, 0x05BC, 0x05C2}},
    {0xFB30, {0x05D0, 0x05BC, 0}},      {0xFB31, {0x05D1, 0x05BC, 0}},
    {0xFB32, {0x05D2, 0x05BC, 0}},      {0xFB33, {0x05D3, 0x05BC, 0}},
    {0xFB34, {0x05D4, 0x05BC, 0}},      {0xFB35, {0x05D5, 0x05BC, 0}},
    {0xFB36, {0x05D6, 0x05BC, 0}},      {0xFB38, {0x05D8, 0x05BC, 0}},
    {0xFB39, {0x05D9, 0x05BC, 0}},      {0xFB3A, {0x05DA, 0x05BC, 0}},
    {0xFB3B, {0x05DB, 0x05BC, 0}},      {0xFB3C, {0x05DC, 0x05BC, 0}},
    {0xFB3E, {0x05DE, 0x05BC, 0}},      {0xFB40, {0x05E0, 0x05BC, 0}},
    {0xFB41, {0x05E1, 0x05BC, 0}},      {0xFB43, {0x05E3, 0x05BC, 0}},
    {0xFB44, {0x05E4, 0x05BC, 0}},      {0xFB46, {0x05E6, 0x05BC, 0}},
    {0xFB47, {0x05E7, 0x05BC, 0}},      {0xFB48, {0x05E8, 0x05BC, 0}},
    {0xFB49, {0x05E9, 0x05BC, 0}},      {0xFB4A, {0x05EA, 0x05BC, 0}},
    {0xFB4B, {0x05D5, 0x05B9, 0}},      {0, {0, 0, 0}},
};

namespace {

constexpr char16_t kLastHebrewLetter = 0x05EA;
constexpr size_t kParagraphBreakBound = 12;  // "\par\par\r\n" is 10 bytes
const char kParagraphBreak[] = "\\par\\par\r\n";

bool IsRtfWhiteSpace(char c) {
    return c == '\r' || c == '\n' || c == ' ' || c == '\t';
}

bool IsLineEnd(char16_t c) {
    return c == u'\r' || c == u'\n';
}

// The output of one pass: with out nullptr only the bound is added up.
struct RtfWriter {
    char* out;
    size_t count;
    bool afterEscape;  // the last thing written was a "\\u" escape, which eats one following space
};

void PutBytes(RtfWriter* w, const char* s, size_t n, size_t bound) {
    w->afterEscape = false;
    if (w->out) std::memcpy(w->out + w->count, s, n);
    w->count += w->out ? n : bound;
}

// One byte, the commonest piece of a body: written in place, not through memcpy.
void PutByte(RtfWriter* w, char b) {
    w->afterEscape = false;
    if (w->out) w->out[w->count] = b;
    w->count++;
}

// "\u" and the code in decimal.
void PutEscape(RtfWriter* w, unsigned code, size_t bound) {
    w->afterEscape = true;
    if (!w->out) {
        w->count += bound;
        return;
    }
    char digits[8];
    int n = 0;
    do {
        digits[n++] = char('0' + code % 10);
        code /= 10;
    } while (code);
    char* p = w->out + w->count;
    *p++ = '\\';
    *p++ = 'u';
    while (n) *p++ = digits[--n];
    w->count = size_t(p - w->out);
}

size_t EscapeBound(char16_t c) {
    return c < 1000 ? 5 : c < 10000 ? 6 : 7;
}

// One character class at text[i]; returns how many characters it took.
size_t PutClass(RtfWriter* w, const char16_t* text, size_t i) {
    char16_t c = text[i];
    if (c == u' ') {
        // A reader takes the first space after an escape as the escape's end: give it one more.
        size_t k = 0;
        while (text[i + k] == u' ') k++;
        size_t spaces = k + (w->afterEscape || !w->out ? 1 : 0);
        for (size_t j = 0; j < spaces; j++) PutByte(w, ' ');
        return k;
    }
    if (c > 0x20 && c < 0x7F && c != u'\\' && c != u'{' && c != u'}') {
        PutByte(w, char(c));
        return 1;
    }
    if (IsLineEnd(c)) {
        size_t k = 0;
        while (IsLineEnd(text[i + k])) k++;
        PutBytes(w, kParagraphBreak, sizeof kParagraphBreak - 1, kParagraphBreakBound);
        return k;
    }
    const Decomposition* d = c > kLastHebrewLetter ? FindDecomposition(c) : nullptr;
    if (!d) {
        PutEscape(w, c, EscapeBound(c));
        return 1;
    }
    for (uint16_t unit : d->units)
        if (unit) PutEscape(w, unit, 6);
    return 1;
}

size_t RtfPass(RtfWriter* w, const char16_t* text) {
    for (size_t i = 0; text[i];) i += PutClass(w, text, i);
    PutBytes(w, kParagraphBreak, sizeof kParagraphBreak - 1, kParagraphBreakBound + 1);
    return w->count;
}

}  // namespace

const Decomposition* FindDecomposition(char16_t c) {
    if (c <= kLastHebrewLetter) return nullptr;
    for (const Decomposition* d = DecompositionTable; d->key; d++)
        if (d->key == c) return d;
    return nullptr;
}

char* RtfBody(const char16_t* text) {
    RtfWriter bound = {nullptr, 0, false};
    size_t size = RtfPass(&bound, text) + 1;
    auto* body = static_cast<char*>(CheckedAlloc(size));
    if (!body) return nullptr;
    RtfWriter w = {body, 0, false};
    body[RtfPass(&w, text)] = 0;
    return body;
}

namespace {

// The document around a body of at most bodyBound bytes that write(out) puts at out, returning how
// many it wrote: the header, or the old document up to its closing brace and the separator; then
// the body and the closing. One buffer, written once.
template <typename WriteBody>
char* AssembleDocument(const char* old, size_t oldLength, size_t bodyBound, WriteBody write, size_t* length) {
    // The old document without its trailing white space and its closing brace; the separator
    // goes there. With nothing left of it the new document starts from the header, as a Copy.
    size_t keep = old ? oldLength : 0;
    while (keep && IsRtfWhiteSpace(old[keep - 1])) keep--;
    if (keep && old[keep - 1] == '}') keep--;
    const char* start = keep ? kRtfSeparator : kRtfHeader;
    size_t startLength = std::strlen(start);
    size_t closingLength = sizeof kRtfClosing - 1;
    // Two bytes after the terminator's: the clipboard can keep the document as it is.
    auto* doc = static_cast<char*>(AllocMemory(keep + startLength + bodyBound + closingLength + 2));
    if (!doc) return nullptr;
    char* p = doc;
    std::memcpy(p, old ? old : "", keep);
    p += keep;
    std::memcpy(p, start, startLength);
    p += startLength;
    p += write(p);
    std::memcpy(p, kRtfClosing, closingLength + 1);
    *length = size_t(p - doc) + closingLength;
    return doc;
}

}  // namespace

char* RtfDocument(const char* old, size_t oldLength, const char* body, size_t* length) {
    size_t bodyLength = std::strlen(body);
    return AssembleDocument(
        old, oldLength, bodyLength,
        [&](char* out) {
            std::memcpy(out, body, bodyLength);
            return bodyLength;
        },
        length);
}

char* RtfLessonDocument(const char* old, size_t oldLength, const char16_t* text, size_t* length) {
    RtfWriter bound = {nullptr, 0, false};
    return AssembleDocument(
        old, oldLength, RtfPass(&bound, text),
        [&](char* out) {
            RtfWriter w = {out, 0, false};
            return RtfPass(&w, text);
        },
        length);
}
