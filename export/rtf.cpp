#include "export/rtf.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/services/alloc.h"
#include "shell/app_state.h"

// Word processors draw right-to-left text in the font and size of its "associated" properties (af,
// afs) rather than f and fs: rtlch af0 afs20 give the Hebrew the same David at 10 points, where a
// header without them leaves it in the word processor's default face.
const char kRtfHeader[] =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fcharset177\\cpg1255 David;}}{\\colortbl\\red0\\green0\\blue0;"
    "\\red255\\green255\\blue255;\\red255\\green0\\blue0;}\\rtldoc\\pard\\rtlpar\\qr\\lang1033\\f0\\fs20"
    "\\rtlch\\af0\\afs20\\uc0\r\n";
// The separator in a group of its own that also holds the appended lesson: a document another
// program wrote may run at \\uc1 (which would take a character after every escape for its
// fallback), keep another colour at entry 2 and another face at \\f0, so the group sets all three.
const char kRtfSeparatorFormat[] =
    "%s{\\pard\\plain\\rtlpar\\qc\\lang1033\\f%u\\fs72\\rtlch\\af%u\\afs72\\uc0\\cf%u\\b\\ab*  *  *  *  "
    "*\\b0\\ab0"
    "\\par\\par\\qr\\fs20\\afs20\\cf0\r\n";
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
        // A digit right after an escape would be read as more of its number: a space ends it.
        if (w->afterEscape && c >= u'0' && c <= u'9') PutByte(w, ' ');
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

constexpr size_t kNone = size_t(-1);
const char kRedEntry[] = "\\red255\\green0\\blue0";
const char kHebrewCharset[] = "\\fcharset177";

// Where `word` (a control word such as "{\\colortbl") first starts in s[0, n), or kNone.
size_t Find(const char* s, size_t n, const char* word) {
    const void* at = memmem(s, n, word, std::strlen(word));
    return at ? size_t(static_cast<const char*>(at) - s) : kNone;
}

// The index of the "}" that closes the group opening at s[open], or kNone.
size_t GroupClose(const char* s, size_t n, size_t open) {
    int depth = 0;
    for (size_t i = open; i < n; i++) {
        if (s[i] == '\\') {
            i++;
        } else if (s[i] == '{') {
            depth++;
        } else if (s[i] == '}' && --depth == 0) {
            return i;
        }
    }
    return kNone;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// What the appended lesson needs from the document it joins: the number of a Hebrew font and the
// index of a red colour, each found in the document's tables or added to them.
struct JoinTables {
    unsigned font = 0, colour = 2;
    size_t fontAt = kNone, colourAt = kNone;  // where an entry (or a table) is inserted
    char fontText[96] = "", colourText[64] = "";
};

// The font table: a font with the Hebrew character set, or a new David after the highest number.
void PlanFont(const char* s, size_t n, JoinTables* t) {
    size_t table = Find(s, n, "{\\fonttbl");
    size_t close = table == kNone ? kNone : GroupClose(s, n, table);
    if (close == kNone) {
        size_t rtf = Find(s, n, "\\rtf1");
        if (rtf == kNone) return;
        t->fontAt = rtf + 5;
        std::snprintf(t->fontText, sizeof t->fontText, "{\\fonttbl{\\f0%s\\cpg1255 David;}}", kHebrewCharset);
        return;
    }
    unsigned next = 0;
    for (size_t i = table; i + 2 < close; i++) {
        if (s[i] != '\\' || s[i + 1] != 'f' || !IsDigit(s[i + 2])) continue;
        unsigned number = unsigned(std::strtoul(s + i + 2, nullptr, 10));
        if (number >= next) next = number + 1;
        size_t group = i > table + 1 && s[i - 1] == '{' ? GroupClose(s, close, i - 1) : kNone;
        if (group != kNone && Find(s + i, group - i, kHebrewCharset) != kNone) {
            t->font = number;
            return;
        }
    }
    t->font = next;
    t->fontAt = close;
    std::snprintf(t->fontText, sizeof t->fontText, "{\\f%u%s\\cpg1255 David;}", next, kHebrewCharset);
}

// The colour table: a red entry, or a new one after the last; a new table after the font table.
void PlanColour(const char* s, size_t n, JoinTables* t) {
    size_t table = Find(s, n, "{\\colortbl");
    size_t close = table == kNone ? kNone : GroupClose(s, n, table);
    if (close == kNone) {
        size_t fonts = Find(s, n, "{\\fonttbl");
        size_t after = fonts == kNone ? kNone : GroupClose(s, n, fonts);
        if (after == kNone && Find(s, n, "\\rtf1") == kNone) return;
        t->colourAt = after != kNone ? after + 1 : Find(s, n, "\\rtf1") + 5;
        t->colour = 1;
        std::snprintf(t->colourText, sizeof t->colourText, "{\\colortbl;%s;}", kRedEntry);
        return;
    }
    unsigned index = 0;
    char entry[64];
    size_t used = 0;
    for (size_t i = table + 10; i < close; i++) {
        if (s[i] == ';') {
            entry[used] = 0;
            if (std::strcmp(entry, kRedEntry) == 0) {
                t->colour = index;
                return;
            }
            index++;
            used = 0;
        } else if (s[i] != ' ' && s[i] != '\r' && s[i] != '\n' && used + 1 < sizeof entry) {
            entry[used++] = s[i];
        }
    }
    t->colour = index;
    t->colourAt = close;
    std::snprintf(t->colourText, sizeof t->colourText, "%s;", kRedEntry);
}

// Copies s[0, n) to out with the planned insertions; returns the bytes written.
size_t CopyWithTables(char* out, const char* s, size_t n, const JoinTables& t) {
    struct Insert {
        size_t at;
        const char* text;
    } inserts[2] = {{t.fontAt, t.fontText}, {t.colourAt, t.colourText}};
    if (inserts[1].at < inserts[0].at) std::swap(inserts[0], inserts[1]);
    size_t from = 0, written = 0;
    for (const Insert& in : inserts) {
        if (in.at == kNone) continue;
        std::memcpy(out + written, s + from, in.at - from);
        written += in.at - from;
        from = in.at;
        size_t k = std::strlen(in.text);
        std::memcpy(out + written, in.text, k);
        written += k;
    }
    std::memcpy(out + written, s + from, n - from);
    return written + n - from;
}

// Whether the kept document's last paragraph is closed (a paragraph mark before any group ends at
// its end), so the separator starts a paragraph of its own rather than joining its last line.
bool EndsParagraph(const char* s, size_t n) {
    while (n && (s[n - 1] == '}' || IsRtfWhiteSpace(s[n - 1]))) n--;
    return n >= 4 && std::memcmp(s + n - 4, "\\par", 4) == 0;
}

// The document around a body of at most bodyBound bytes that write(out) puts at out, returning how
// many it wrote: the header; or the old document up to its closing brace, with a Hebrew font and a
// red colour in its tables, and the separator opening a group for the lesson. Then the body, the
// group's end and the closing. One buffer, written once.
template <typename WriteBody>
char* AssembleDocument(const char* old, size_t oldLength, size_t bodyBound, WriteBody write, size_t* length) {
    // The old document without its trailing white space and its closing brace; the separator
    // goes there. With nothing left of it the new document starts from the header, as a Copy.
    size_t keep = old ? oldLength : 0;
    while (keep && IsRtfWhiteSpace(old[keep - 1])) keep--;
    if (keep && old[keep - 1] == '}') keep--;
    JoinTables tables;
    char separator[sizeof kRtfSeparatorFormat + 40];
    const char* start = kRtfHeader;
    if (keep) {
        PlanFont(old, keep, &tables);
        PlanColour(old, keep, &tables);
        RtfSeparator(separator, sizeof separator, tables.font, tables.colour, !EndsParagraph(old, keep));
        start = separator;
    }
    size_t startLength = std::strlen(start);
    size_t groupEnd = keep ? 1 : 0;
    size_t closingLength = sizeof kRtfClosing - 1;
    size_t room = keep + std::strlen(tables.fontText) + std::strlen(tables.colourText) + startLength +
                  bodyBound + groupEnd + closingLength;
    // Two bytes after the terminator's: the clipboard can keep the document as it is.
    auto* doc = static_cast<char*>(AllocMemory(room + 2));
    if (!doc) return nullptr;
    char* p = doc + (keep ? CopyWithTables(doc, old, keep, tables) : 0);
    std::memcpy(p, start, startLength);
    p += startLength;
    p += write(p);
    if (groupEnd) *p++ = '}';
    std::memcpy(p, kRtfClosing, closingLength + 1);
    *length = size_t(p - doc) + closingLength;
    return doc;
}

}  // namespace

size_t RtfSeparator(char* out, size_t size, unsigned font, unsigned colour, bool endParagraph) {
    int n = std::snprintf(out, size, kRtfSeparatorFormat, endParagraph ? "\\par" : "", font, font, colour);
    return n < 0 ? 0 : size_t(n);
}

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
