// The one walk over a decompressed lesson's records and the one over the index's records: every
// reader (layout, search, export, index view, bookmarks, tools) classifies records through these,
// never by hand. Also the StyleFlags helpers and the rule-width arithmetic the readers share. What
// a reader does with a record (lines, hits, exported text) is the reader's business.
#pragma once

#include <cstdint>

// ---- Style byte (StyleFlags of a lesson record; the style byte of an index record) ----

constexpr uint8_t kStylePlain = 0x01;
constexpr uint8_t kStyleSmall = 0x02;
constexpr uint8_t kStyleLarge = 0x04;
constexpr uint8_t kStyleSpecial = 0x07;  // all three low bits: rule, link or empty special record
constexpr uint8_t kStyleBold = 0x08;
constexpr uint8_t kStyleHebrew = 0x10;
constexpr uint8_t kStyleAlignMask = 0x60;
constexpr uint8_t kStyleBlankAfter = 0x80;
constexpr uint8_t kStyleValueMask = 0x1F;  // size, weight, Hebrew and plain bits: the font cache key

enum TextAlign { kAlignLeft, kAlignRight, kAlignCentre };

inline uint8_t StyleValue(uint8_t style) {
    return style & kStyleValueMask;
}
inline bool IsHebrewStyle(uint8_t style) {
    return (style & kStyleHebrew) != 0;
}
inline bool IsSpecialStyle(uint8_t style) {
    return (style & kStyleSpecial) == kStyleSpecial;
}
inline bool HasBlankLineAfter(uint8_t style) {
    return (style & kStyleBlankAfter) != 0;
}
// 0x20 right, 0x40 centred, 0x00 and 0x60 left.
inline TextAlign StyleAlign(uint8_t style) {
    uint8_t a = style & kStyleAlignMask;
    return a == 0x20 ? kAlignRight : a == 0x40 ? kAlignCentre : kAlignLeft;
}
// A lesson's title (first record) and subtitle (the record after the title, or the first record).
inline bool IsTitleStyle(uint8_t style) {
    return style == 0xCC || style == 0xDC;
}
inline bool IsSubtitleStyle(uint8_t style) {
    return style == 0xC1 || style == 0xD1;
}
// IndentByte of a text record: indent in pixels (0..63) and label level (0..3).
inline int IndentPixels(uint8_t indentByte) {
    return indentByte & 0x3F;
}
inline int LabelLevel(uint8_t indentByte) {
    return indentByte >> 6;
}

// Width in pixels of a rule with width code `code` in a view `viewWidth` pixels wide: codes up to
// 160 are pixels, codes 161..255 are (code - 160) x 2 percent of the width; never wider than the
// view.
int RuleWidth(uint8_t code, uint16_t viewWidth);

// ---- Lesson records ----

enum LessonRecordKind {
    kRecordEnd,      // the end marker (a 0 where a record would start)
    kRecordText,     // a paragraph; its text may be empty
    kRecordRule,     // a horizontal rule; `second` is its width code
    kRecordLink,     // a link to lesson linkId (kBackLinkId: the back link)
    kRecordSkipped,  // an empty special record (C7 00 00) or a link with id 0: yields nothing
};

constexpr uint16_t kBackLinkId = 0x3FFF;

struct LessonRecord {
    LessonRecordKind kind;
    uint32_t offset;  // first byte of the record (its StyleFlags)
    uint8_t styleFlags;
    uint8_t second;       // IndentByte of a text record, width code of a rule, any value of a link
    uint16_t linkId;      // links (and skipped links): 14-bit id; 0 otherwise
    uint32_t textOffset;  // first text byte (a link's text starts after its link bytes)
    uint32_t textLength;  // bytes up to the terminating 0; 0 for rules and empty special records
    uint32_t next;        // where the next record starts
};

constexpr int kWalkRecord = 1;    // a record was read
constexpr int kWalkEnd = 0;       // the end marker was reached
constexpr int kWalkDamaged = -4;  // the data ends (at `length`) before the record or the marker does

// Reads the lesson record at `offset` of `text`, whose first `length` bytes may be read (pass U,
// the decompressed length). Returns kWalkRecord with *out filled, kWalkEnd at the end marker (out
// has kind kRecordEnd and offset), or kWalkDamaged when the record or its terminating 0 lies
// beyond `length`. Walk with: for (off = 0; NextLessonRecord(t, n, off, &r) == kWalkRecord;
// off = r.next). A search reads a record's bytes from offset + 2 up to textOffset + textLength,
// which includes a link's link bytes. A reader that holds a lesson without its length (the view)
// passes 0xFFFFFFFF: the zeros LoadLesson leaves after the data (content.h) then end every walk,
// also of damaged data whose last byte starts a record, without reading past the buffer.
int NextLessonRecord(const uint8_t* text, uint32_t length, uint32_t offset, LessonRecord* out);

// ---- Index records ----

constexpr uint16_t kIndexLeafBit = 0x4000;
constexpr uint16_t kIndexSectionBit = 0x8000;
constexpr uint16_t kIndexNumberMask = 0x3FFF;
constexpr uint8_t kIndexStyleOpen = 0x40;
constexpr uint8_t kIndexStyleVisible = 0x80;
constexpr uint32_t kIndexRecordOverhead = 5;  // id word, style, level and the text's 0
constexpr int kIndexIndentPerLevel = 13;      // pixels an entry is indented per level

struct IndexRecord {
    uint32_t offset;  // first byte of the record (its id word)
    uint16_t id;      // leaf or section bit and the number in the low 14 bits
    uint8_t style;    // 0 only in the end marker
    uint8_t level;
    uint32_t textOffset;  // offset + 4
    uint32_t textLength;  // bytes up to the terminating 0
    uint32_t next;        // where the next record starts; the end marker's own offset at the end
};

// Reads the index record at `offset` of `data`, whose first `length` bytes may be read. Returns
// kWalkRecord, kWalkEnd (a style byte of 0, whatever the other bytes hold), or kWalkDamaged.
int NextIndexRecord(const uint8_t* data, uint32_t length, uint32_t offset, IndexRecord* out);

// A section heading has bit 15; a leaf has bit 14 without bit 15. A record with neither opens
// nothing (the stored index and the bookmarks never hold one).
inline bool IsIndexSection(uint16_t id) {
    return (id & kIndexSectionBit) != 0;
}
inline bool IsIndexLeaf(uint16_t id) {
    return (id & (kIndexSectionBit | kIndexLeafBit)) == kIndexLeafBit;
}
// The lesson of a leaf, the section number of a heading.
inline uint16_t IndexNumber(uint16_t id) {
    return id & kIndexNumberMask;
}
