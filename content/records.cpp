/*
 * Reads one lesson or index record at a time from a decompressed buffer and checks every access
 * against the given length, so truncated data gives kWalkDamaged instead of a read past the end.
 * NextLessonRecord takes the kind from the style byte and the two bytes after it, then TakeText
 * finds the 0-terminated text and sets next just past that 0.
 */
#include "content/records.h"

#include <cstring>

namespace {

// Length of the text at `start` up to its 0, or -1 when no 0 comes before `length`.
int64_t TextLength(const uint8_t* data, uint32_t length, uint32_t start) {
    if (start >= length) return -1;
    // memchr never scans past length - start bytes, so an unterminated text gives -1 and is never
    // read past the buffer.
    const void* zero = std::memchr(data + start, 0, length - start);
    if (!zero) return -1;
    return static_cast<const uint8_t*>(zero) - (data + start);
}

// Fills the text fields and `next` from the text at `start`; false when it is not terminated.
bool TakeText(const uint8_t* text, uint32_t length, uint32_t start, LessonRecord* out) {
    int64_t n = TextLength(text, length, start);
    if (n < 0) return false;
    out->textOffset = start;
    out->textLength = uint32_t(n);
    out->next = start + uint32_t(n) + 1;
    return true;
}

}  // namespace

int RuleWidth(uint8_t code, uint16_t viewWidth) {
    // Codes above 160 wrap through (code + 96) % 256 to code - 160: code 170 in a 400-pixel view
    // gives 10 * 400 * 2 / 100 = 80 pixels.
    int w = code <= 160 ? code : ((code + 96) % 256) * viewWidth * 2 / 100;
    return w < viewWidth ? w : viewWidth;
}

int NextLessonRecord(const uint8_t* text, uint32_t length, uint32_t offset, LessonRecord* out) {
    *out = LessonRecord{};
    out->kind = kRecordEnd;
    out->offset = offset;
    out->next = offset;
    if (offset >= length) return kWalkDamaged;
    uint8_t b0 = text[offset];
    if (b0 == 0) return kWalkEnd;
    // This comes after the 0 test, so an end marker in the last byte still ends the walk.
    if (length - offset < 3) return kWalkDamaged;  // every record has at least three bytes
    uint8_t b1 = text[offset + 1];
    uint8_t b2 = text[offset + 2];
    out->styleFlags = b0;
    out->second = b1;
    if (!IsSpecialStyle(b0)) {
        out->kind = kRecordText;
        return TakeText(text, length, offset + 2, out) ? kWalkRecord : kWalkDamaged;
    }
    if (b1 == 0 || b2 == 0) {
        // An empty special record or a rule: exactly three bytes, no text.
        out->kind = b1 == 0 ? kRecordSkipped : kRecordRule;
        out->textOffset = offset + 2;
        out->next = offset + 3;
        return kWalkRecord;
    }
    uint32_t textStart = offset + 3;
    // The 14-bit id takes its low 7 bits from b2 and, when the next byte has bit 7 set, its high 7
    // bits from that byte: 0x05 then 0x81 gives 5 | 1 << 7 = 133, with the text at offset + 4.
    uint16_t id = b2 & 0x7F;
    if (textStart < length && (text[textStart] & 0x80)) {
        id |= uint16_t((text[textStart] & 0x7F) << 7);
        textStart++;
    }
    out->linkId = id;
    // A b2 of 0x80 without a high byte gives id 0, a skipped record that still has its text passed
    // over.
    out->kind = id ? kRecordLink : kRecordSkipped;
    return TakeText(text, length, textStart, out) ? kWalkRecord : kWalkDamaged;
}

int NextIndexRecord(const uint8_t* data, uint32_t length, uint32_t offset, IndexRecord* out) {
    *out = IndexRecord{};
    out->offset = offset;
    out->next = offset;
    if (offset >= length || length - offset < 3) return kWalkDamaged;
    out->style = data[offset + 2];
    if (out->style == 0) return kWalkEnd;
    if (length - offset < kIndexRecordOverhead) return kWalkDamaged;
    out->id = uint16_t(data[offset] | data[offset + 1] << 8);
    out->level = data[offset + 3];
    int64_t n = TextLength(data, length, offset + 4);
    if (n < 0) return kWalkDamaged;
    out->textOffset = offset + 4;
    out->textLength = uint32_t(n);
    // Two id bytes, style, level, n text bytes and the 0: a record with empty text takes 5 bytes.
    out->next = offset + kIndexRecordOverhead + uint32_t(n);
    return kWalkRecord;
}
