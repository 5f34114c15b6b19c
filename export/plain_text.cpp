#include "export/plain_text.h"

#include <cstdlib>
#include <cstring>

#include "content/lettercode.h"
#include "content/reading_order.h"
#include "content/records.h"
#include "platform/services/alloc.h"
#include "platform/services/system.h"
#include "shell/app_state.h"

namespace {

// Hyphens of a rule: the width code itself up to 160, twice the percent code above it.
uint32_t RuleHyphens(uint8_t code) {
    return code <= 160 ? code : 2u * (code - 160u);
}

// Where the text goes: units past the capacity are counted but not stored.
struct TextWriter {
    char16_t* out;
    size_t capacity;  // units
    size_t count;
};

void PutUnit(TextWriter* w, char16_t c) {
    if (w->count < w->capacity) w->out[w->count] = c;
    w->count++;
}

void PutUnits(TextWriter* w, char16_t c, uint32_t n) {
    for (uint32_t i = 0; i < n; i++) PutUnit(w, c);
}

// A right-to-left text in reading order: the bidirectional algorithm decides which stored
// character comes where, so numbers, dates and Latin words keep their left-to-right order.
int PutReadingOrder(TextWriter* w, const uint8_t* bytes, const char16_t* chars, uint32_t length) {
    auto* order = static_cast<uint32_t*>(AllocMemory(size_t(length) * sizeof(uint32_t)));
    if (!order) return -2;
    int rc = ReadingOrder(bytes, length, order);
    for (uint32_t i = 0; rc == 0 && i < length; i++) {
        char16_t c = chars[order[i] & kReadIndexMask];
        PutUnit(w, order[i] & kReadMirrored ? char16_t(MirroredChar(c)) : c);
    }
    std::free(order);
    return rc;
}

// A paragraph's (or a link's) text converted as the view shows it: Hebrew text for the letter code,
// any other text unchanged. Where the Reverse bit asks for reading order, a Hebrew text is put in
// reading order by the bidirectional algorithm, not reversed whole. Returns 0, or -2 when there
// was no memory.
int PutRecordText(TextWriter* w, const uint8_t* bytes, uint32_t length, bool hebrew) {
    if (length == 0) return 0;
    bool reading = hebrew && (App.Flags & kFlagReverse) && App.FontAsciiBase != kAlefLatin;
    uint32_t flags = App.Flags;
    if (reading) App.Flags &= ~kFlagReverse;
    if (hebrew) ConvBuffer.alefOverride = App.FontAsciiBase;
    const char16_t* chars = ConvertForDisplay(bytes, &ConvBuffer, int32_t(length));
    ConvBuffer.alefOverride = kAlefLatin;
    App.Flags = flags;
    if (!chars) return -2;
    if (reading) return PutReadingOrder(w, bytes, chars, length);
    for (uint32_t i = 0; i < length; i++) PutUnit(w, chars[i]);
    return 0;
}

// One record's text and its line ends. A link (the back link too) is its words, on a line of its
// own. Skipped records (an empty special record, a link with id 0) show nothing in the view and
// keep an empty line.
int PutRecord(TextWriter* w, const uint8_t* lesson, const LessonRecord& r) {
    bool hebrew = IsHebrewStyle(r.styleFlags);
    int rc = 0;
    switch (r.kind) {
        case kRecordRule:
            PutUnits(w, u'-', RuleHyphens(r.second));
            break;
        case kRecordLink:
            rc = PutRecordText(w, lesson + r.textOffset, r.textLength, hebrew);
            break;
        case kRecordText: {
            uint32_t indent = uint32_t(IndentPixels(r.second));
            if (!hebrew) PutUnits(w, u' ', indent);
            rc = PutRecordText(w, lesson + r.textOffset, r.textLength, hebrew);
            if (hebrew) PutUnits(w, u' ', indent);
            break;
        }
        case kRecordSkipped:
            break;
        default:
            return 0;
    }
    uint32_t lineEnds = HasBlankLineAfter(r.styleFlags) ? 2 : 1;
    for (uint32_t i = 0; i < lineEnds; i++) {
        PutUnit(w, u'\r');
        PutUnit(w, u'\n');
    }
    return rc;
}

}  // namespace

size_t EstimateTextSize(const uint8_t* lesson, uint32_t length) {
    uint64_t records = 0, blank = 0, hyphens = 0, indents = 0;
    LessonRecord r;
    uint32_t off = 0;
    for (; NextLessonRecord(lesson, length, off, &r) == kWalkRecord; off = r.next) {
        records++;
        if (HasBlankLineAfter(r.styleFlags)) blank++;
        if (r.kind == kRecordRule) hyphens += RuleHyphens(r.second);
        if (r.kind == kRecordText) indents += uint32_t(IndentPixels(r.second));
    }
    uint64_t bytes = off;  // where the walk stopped: the end marker, or a damaged record
    return size_t(2 * (bytes + bytes / 2 + 2 * (records + blank) + hyphens + indents + 1));
}

int BuildLessonText(const uint8_t* lesson, uint32_t length, char16_t* buffer, size_t size) {
    TextWriter w = {buffer, size / 2, 0};
    LessonRecord r;
    for (uint32_t off = 0; NextLessonRecord(lesson, length, off, &r) == kWalkRecord; off = r.next)
        if (PutRecord(&w, lesson, r) != 0) return -2;
    if (w.count >= w.capacity) {
        MessageBox(App.MainWindow, kTextOverflowMessage, nullptr, MB_OK);
        return 1;
    }
    buffer[w.count] = 0;
    return 0;
}

char16_t* BuildExportText(const uint8_t* lesson, uint32_t length) {
    size_t size = EstimateTextSize(lesson, length);
    auto* text = static_cast<char16_t*>(CheckedAlloc(size));
    if (!text) return nullptr;
    uint32_t flags = App.Flags;
    // A Unicode font goes to the rich text, which word processors order right to left themselves.
    if (App.FontAsciiBase > 256) App.Flags ^= kFlagReverse;
    int rc = BuildLessonText(lesson, length, text, size);
    App.Flags = flags;
    if (rc != 0) {
        std::free(text);
        return nullptr;
    }
    return text;
}

char16_t* JoinPlainText(const uint8_t* old, size_t oldBytes, const char16_t* text, size_t* bytes) {
    oldBytes &= ~size_t(1);
    size_t units = 0;
    while (text[units]) units++;
    size_t total = oldBytes + 2 * (units + 1);
    auto* block = static_cast<char16_t*>(AllocMemory(total));
    if (!block) return nullptr;
    if (oldBytes) std::memcpy(block, old, oldBytes);
    std::memcpy(reinterpret_cast<uint8_t*>(block) + oldBytes, text, 2 * (units + 1));
    *bytes = total;
    return block;
}

void MakeDesktopLines(char16_t* text) {
    size_t out = 0, lineStart = 0;
    for (size_t i = 0; text[i]; i++) {
        char16_t c = text[i];
        if (c == u'\r' && text[i + 1] == u'\n') continue;
        if (c == u'\n' || c == u'\r') {
            while (out > lineStart && text[out - 1] == u' ') out--;
            text[out++] = u'\n';
            lineStart = out;
            continue;
        }
        text[out++] = c;
    }
    while (out > lineStart && text[out - 1] == u' ') out--;
    text[out] = 0;
}
