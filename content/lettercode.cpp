/*
 * Turns stored letter-coded bytes into 16-bit display characters by moving the 27 letter bytes
 * from 0x61 onto the chosen alef, optionally reverses them with brackets mirrored, and maps typed
 * text back the same way into App.SearchString. ConvertForDisplay picks the alef, takes storage
 * from ConversionStorage, converts, then calls ReverseRun.
 */
#include "content/lettercode.h"

#include <cstdlib>

#include "platform/services/alloc.h"

namespace {

// The unsigned cast turns bytes below 0x61 into large values, so one compare accepts 0x61..0x7B;
// with alef 1488, byte 0x62 gives 1489.
inline char16_t ConvertByte(uint8_t b, int32_t alef) {
    if (uint32_t(b - kFirstLetterByte) < uint32_t(kLetterCount)) return char16_t(b - kFirstLetterByte + alef);
    if (b == 0x7E) return u'{';
    return char16_t(b);
}

inline char16_t Mirror(char16_t c) {
    switch (c) {
        case u'(':
            return u')';
        case u')':
            return u'(';
        case u'[':
            return u']';
        case u']':
            return u'[';
        case u'{':
            return u'}';
        case u'}':
            return u'{';
        default:
            return c;
    }
}

// Storage for length + 1 characters: the buffer's own when it is large enough, else a new block
// (which replaces the buffer's, or is the caller's when there is no buffer).
char16_t* ConversionStorage(ConvBufferRec* buffer, int32_t length) {
    // Capacity counts characters without the closing 0, which the extra unit in every allocation
    // holds.
    if (buffer && buffer->chars && buffer->capacity >= length) return buffer->chars;
    char16_t* chars = static_cast<char16_t*>(AllocMemory((size_t(length) + 1) * sizeof(char16_t)));
    if (buffer) {
        std::free(buffer->chars);
        buffer->chars = chars;
        // A failed allocation leaves the buffer with nullptr and capacity 0, so the next call
        // allocates again.
        buffer->capacity = chars ? length : 0;
    }
    return chars;
}

}  // namespace

char16_t* ConvertForDisplay(const uint8_t* bytes, ConvBufferRec* buffer, int32_t length) {
    if (length < 0) length = 0;
    int32_t alef = buffer && buffer->alefOverride ? buffer->alefOverride : App.FontAsciiBase;
    char16_t* chars = ConversionStorage(buffer, length);
    if (!chars) return nullptr;
    int32_t n = 0;
    if (alef == kAlefLatin) {
        for (; n < length && bytes[n]; n++) chars[n] = bytes[n];
    } else {
        for (; n < length && bytes[n]; n++) chars[n] = ConvertByte(bytes[n], alef);
    }
    chars[n] = 0;
    if (n > 0 && alef != kAlefLatin && (App.Flags & kFlagReverse)) ReverseRun(chars, n);
    return chars;
}

int ReverseRun(char16_t* chars, int32_t count) {
    int32_t i = 0, j = count - 1;
    for (; i < j; i++, j--) {
        char16_t c = chars[i];
        chars[i] = Mirror(chars[j]);
        chars[j] = Mirror(c);
    }
    // An odd count leaves a middle character that is mirrored but not moved: for count 5, pairs
    // 0/4 and 1/3 swap and index 2 is mirrored alone; count 1 only mirrors, count 0 does nothing.
    if (i == j) chars[i] = Mirror(chars[i]);
    return 0;
}

void EncodeSearchText(const char16_t* typed) {
    int32_t alef = App.FontAsciiBase;
    int n = 0;
    for (int i = 0; typed[i] && n < kSearchStringSize - 1; i++) {
        char16_t t = typed[i];
        uint8_t b =
            (t >= alef && t < alef + kLetterCount) ? uint8_t(t - alef + kFirstLetterByte) : uint8_t(t);
        // A space is dropped when the next typed character is also a space, so the last of each
        // run is kept.
        if (b == ' ' && typed[i + 1] == u' ') continue;
        App.SearchString[n++] = b;
    }
    App.SearchString[n] = 0;
}
