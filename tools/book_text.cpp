// A decompressed lesson back to readable text, for `orvendal-tool text` and the compiler's tests.
#include "content/records.h"
#include "tools/book_compiler.h"

namespace {

// Each byte is treated as a Latin-1 code point and written as UTF-8; for example, 0xE9 becomes C3
// A9.
void AppendLatin1(const uint8_t* bytes, uint32_t n, std::string* out) {
    for (uint32_t i = 0; i < n; i++) {
        uint8_t b = bytes[i];
        if (b < 0x80) {
            out->push_back(char(b));
        } else {
            out->push_back(char(0xC0 | (b >> 6)));
            out->push_back(char(0x80 | (b & 0x3F)));
        }
    }
}

}  // namespace

std::string ReadingText(const uint8_t* bytes, uint32_t length, bool hebrew) {
    if (hebrew) return DecodeHebrewParagraph(bytes, length);
    std::string out;
    AppendLatin1(bytes, length, &out);
    return out;
}

// Walks the records from offset 0 until NextLessonRecord stops. Skipped records and empty text
// records print nothing. Text already appended stays in *out when the walk ends on damage, and
// only kWalkEnd gives 0.
int LessonText(const uint8_t* text, uint32_t length, std::string* out) {
    LessonRecord r;
    uint32_t off = 0;
    int rc;
    while ((rc = NextLessonRecord(text, length, off, &r)) == kWalkRecord) {
        off = r.next;
        if (r.kind == kRecordSkipped) continue;
        if (r.kind == kRecordRule) {
            out->append("----------\n");
            continue;
        }
        if (r.kind == kRecordText && r.textLength == 0) continue;
        const uint8_t* t = text + r.textOffset;
        // The style byte decides whether the text is letter-coded, as it did when the record was
        // compiled.
        out->append(ReadingText(t, r.textLength, IsHebrewStyle(r.styleFlags)));
        out->push_back('\n');
    }
    return rc == kWalkEnd ? 0 : -4;
}
