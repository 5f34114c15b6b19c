#include "content/reading_order.h"

#include <fribidi.h>

#include <cstdlib>
#include <utility>

#include "platform/services/alloc.h"

namespace {

// Right-to-left text inside a right-to-left paragraph is at level 1, left-to-right runs (numbers,
// Latin words) at 2 or above.
constexpr FriBidiLevel kLeftToRightLevel = 2;

// What the algorithm needs per character, in one block.
struct BidiWork {
    FriBidiChar* chars;
    FriBidiCharType* types;
    FriBidiBracketType* brackets;
    FriBidiLevel* levels;
    void* block;
};

bool AllocWork(uint32_t n, BidiWork* w) {
    size_t per =
        sizeof(FriBidiChar) + sizeof(FriBidiCharType) + sizeof(FriBidiBracketType) + sizeof(FriBidiLevel);
    w->block = AllocMemory(size_t(n) * per + 1);
    if (!w->block) return false;
    auto* p = static_cast<uint8_t*>(w->block);
    w->chars = reinterpret_cast<FriBidiChar*>(p);
    w->types = reinterpret_cast<FriBidiCharType*>(p + n * sizeof(FriBidiChar));
    w->brackets =
        reinterpret_cast<FriBidiBracketType*>(p + n * (sizeof(FriBidiChar) + sizeof(FriBidiCharType)));
    w->levels = reinterpret_cast<FriBidiLevel*>(p + n * (per - sizeof(FriBidiLevel)));
    return true;
}

}  // namespace

uint32_t StoredHebrewChar(uint8_t b) {
    return b >= 0x61 && b <= 0x7B ? 0x05D0u + (b - 0x61u) : b == 0x7E ? uint32_t('{') : b;
}

uint32_t MirroredChar(uint32_t c) {
    FriBidiChar mirrored;
    return fribidi_get_mirror_char(c, &mirrored) ? mirrored : c;
}

int ReadingOrder(const uint8_t* bytes, uint32_t length, uint32_t* order) {
    // The visual line read from its right end is the reading order of its right-to-left text, with
    // the brackets turned back; runs the algorithm sets left to right come out reversed and are
    // turned round again.
    for (uint32_t i = 0; i < length; i++) order[i] = (length - 1 - i) | kReadMirrored;
    if (length == 0) return 0;
    BidiWork w;
    if (!AllocWork(length, &w)) return -2;
    for (uint32_t i = 0; i < length; i++) w.chars[i] = MirroredChar(StoredHebrewChar(bytes[length - 1 - i]));
    FriBidiParType dir = FRIBIDI_PAR_RTL;
    auto n = FriBidiStrIndex(length);
    fribidi_get_bidi_types(w.chars, n, w.types);
    fribidi_get_bracket_types(w.chars, n, w.types, w.brackets);
    if (fribidi_get_par_embedding_levels_ex(w.types, w.brackets, n, &dir, w.levels)) {
        for (FriBidiStrIndex i = 0; i < n;) {
            if (w.levels[i] < kLeftToRightLevel) {
                i++;
                continue;
            }
            FriBidiStrIndex j = i;
            while (j < n && w.levels[j] >= kLeftToRightLevel) j++;
            for (FriBidiStrIndex a = i, b = j - 1; a < b; a++, b--) std::swap(order[a], order[b]);
            // The visual form mirrors only what it sets right to left.
            for (FriBidiStrIndex a = i; a < j; a++) order[a] &= kReadIndexMask;
            i = j;
        }
    }
    std::free(w.block);
    return 0;
}
