// UTF-8 and UTF-16 for the clipboard's edges, for data of any size (the system helpers in
// system.h work on bounded, terminated strings).
#include "platform/services/clipboard_text.h"

#include <cstdint>

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Writers into buffers sized for the worst case (3 bytes per unit, 1 unit per byte): a clipboard's
// text runs to megabytes, and one append per byte costs more than the whole transfer.
char* PutUtf8(char* out, char32_t c) {
    if (c < 0x80) {
        *out++ = char(c);
    } else if (c < 0x800) {
        *out++ = char(0xC0 | (c >> 6));
        *out++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = char(0xE0 | (c >> 12));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    } else {
        *out++ = char(0xF0 | (c >> 18));
        *out++ = char(0x80 | ((c >> 12) & 0x3F));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    }
    return out;
}

char16_t* PutUtf16(char16_t* out, char32_t c) {
    if (c < 0x10000) {
        *out++ = char16_t(c);
    } else {
        c -= 0x10000;
        *out++ = char16_t(0xD800 + (c >> 10));
        *out++ = char16_t(0xDC00 + (c & 0x3FF));
    }
    return out;
}

// The lowest and highest second byte allowed after a lead byte (which rules out overlong forms,
// surrogates and codes past U+10FFFF), and the sequence's length; 0 for a byte that cannot lead.
int SequenceLength(uint8_t lead, uint8_t* low, uint8_t* high) {
    *low = 0x80;
    *high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (lead == 0xE0) *low = 0xA0;
        if (lead == 0xED) *high = 0x9F;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (lead == 0xF0) *low = 0x90;
        if (lead == 0xF4) *high = 0x8F;
        return 4;
    }
    return 0;
}

}  // namespace

std::string Utf16BytesToUtf8(const char16_t* text, size_t units) {
    std::string out(units * 3, '\0');  // a pair of surrogates makes 4 bytes of 2 units
    char* to = &out[0];
    for (size_t i = 0; i < units && text[i]; i++) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            i++;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = kReplacement;
        }
        to = PutUtf8(to, c);
    }
    out.resize(size_t(to - out.data()));
    return out;
}

size_t Utf8ToUtf16Units(const char* bytes, size_t n, char16_t* out) {
    char16_t* to = out;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < n;) {
        uint8_t lead = p[i];
        if (lead < 0x80) {
            *to++ = lead;
            i++;
            continue;
        }
        uint8_t low, high;
        int length = SequenceLength(lead, &low, &high);
        char32_t c = lead & (0xFF >> (length + 1));
        size_t j = i + 1;
        for (int k = 1; k < length; k++, j++) {
            uint8_t b = j < n ? p[j] : 0;
            if (j >= n || b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) break;
            c = (c << 6) | (b & 0x3F);
        }
        bool whole = length > 0 && j == i + size_t(length);
        to = PutUtf16(to, whole ? c : kReplacement);
        i = j;
    }
    return size_t(to - out);
}

std::u16string Utf8BytesToUtf16(const std::string& bytes) {
    std::u16string out(bytes.size(), u'\0');
    out.resize(Utf8ToUtf16Units(bytes.data(), bytes.size(), &out[0]));
    return out;
}
