#include "content/compress.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kMaxDistance = 2047;
constexpr uint32_t kMinMatch = 3;
constexpr uint32_t kMaxMatch = 10;
constexpr uint32_t kMaxLiteralRun = 8;
constexpr uint32_t kWindowSize = 2048;  // power of two above kMaxDistance: the chain's ring
constexpr uint32_t kHashBits = 13;
constexpr uint32_t kHashSize = 1u << kHashBits;
// Matches are at most ten bytes long, so a long chain rarely finds anything better than the
// first few candidates; the cap bounds the cost on repetitive input.
constexpr uint32_t kMaxChain = 64;
constexpr int32_t kNone = -1;

// Hash chains over the last kMaxDistance positions: head holds the newest position of each
// three-byte hash, prev links each position to the previous one with the same hash.
struct Matcher {
    const uint8_t* in;
    uint32_t n;
    int32_t head[kHashSize];
    int32_t prev[kWindowSize];
};

struct Match {
    uint32_t length;  // 0 when there is none of at least kMinMatch bytes
    uint32_t distance;
};

inline uint32_t Hash3(const uint8_t* p) {
    uint32_t v = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    return (v * 2654435761u) >> (32 - kHashBits);
}

// Bytes the decompressor reads as themselves; the others (0x01..0x08, 0x80..0xFF) need a run.
inline bool IsPlainByte(uint8_t c) {
    return c == 0 || (c >= 0x09 && c < 0x80);
}

void Insert(Matcher* m, uint32_t pos) {
    if (pos + kMinMatch > m->n) return;
    uint32_t h = Hash3(m->in + pos);
    m->prev[pos & (kWindowSize - 1)] = m->head[h];
    m->head[h] = int32_t(pos);
}

// How many leading bytes of a and b agree, at most limit (both may be read that far).
inline uint32_t CommonLength(const uint8_t* a, const uint8_t* b, uint32_t limit) {
    uint32_t len = 0;
    if (std::endian::native == std::endian::little && limit >= 8) {
        uint64_t x, y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        if (x != y) return uint32_t(std::countr_zero(x ^ y)) >> 3;
        len = 8;
    }
    while (len < limit && a[len] == b[len]) len++;
    return len;
}

Match FindMatch(const Matcher* m, uint32_t pos) {
    Match best = {0, 0};
    if (pos + kMinMatch > m->n) return best;
    uint32_t limit = m->n - pos < kMaxMatch ? m->n - pos : kMaxMatch;
    const uint8_t* here = m->in + pos;
    int32_t cand = m->head[Hash3(here)];
    for (uint32_t chain = 0; cand != kNone && chain < kMaxChain; chain++) {
        uint32_t distance = pos - uint32_t(cand);
        if (distance > kMaxDistance) break;
        const uint8_t* there = m->in + cand;
        // A candidate can only beat the best if it agrees at the best's length (always below
        // limit here: reaching limit ends the search).
        if (there[best.length] == here[best.length]) {
            uint32_t len = CommonLength(there, here, limit);
            if (len > best.length) {
                best.length = len;
                best.distance = distance;
                if (len == limit) break;
            }
        }
        cand = m->prev[uint32_t(cand) & (kWindowSize - 1)];
    }
    if (best.length < kMinMatch) best.length = 0;
    return best;
}

void WriteBig16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

// The cheapest way to write the input, found backwards: cost[i] is the fewest bytes that encode
// in[i..n), and step[i] the first token of that encoding. Every token's cost is fixed (a plain
// byte or a space pair 1, a match 2, a literal run of k bytes k + 1), so this is exact for the
// matches the chains find.
enum StepKind : uint8_t { kStepPlain, kStepPair, kStepMatch, kStepRun };

struct Step {
    StepKind kind;
    uint8_t length;  // input bytes the token covers
};

struct Parse {
    uint8_t* matchLength;  // longest match at each position, 0 when none
    uint16_t* matchDistance;
    uint32_t* cost;  // n + 1 entries
    Step* step;
};

bool AllocParse(Parse* p, uint32_t n) {
    p->matchLength = static_cast<uint8_t*>(std::malloc(size_t(n) + 1));
    p->matchDistance = static_cast<uint16_t*>(std::malloc((size_t(n) + 1) * sizeof(uint16_t)));
    p->cost = static_cast<uint32_t*>(std::malloc((size_t(n) + 1) * sizeof(uint32_t)));
    p->step = static_cast<Step*>(std::malloc((size_t(n) + 1) * sizeof(Step)));
    return p->matchLength && p->matchDistance && p->cost && p->step;
}

void FreeParse(Parse* p) {
    std::free(p->matchLength);
    std::free(p->matchDistance);
    std::free(p->cost);
    std::free(p->step);
}

void ChooseSteps(Parse* p, const uint8_t* in, uint32_t n) {
    p->cost[n] = 0;
    for (uint32_t i = n; i-- > 0;) {
        // Longer tokens first: on equal cost the one that covers more wins (fewer tokens to decode).
        uint32_t best = UINT32_MAX;
        Step step = {kStepPlain, 1};
        for (uint32_t len = p->matchLength[i]; len >= kMinMatch; len--) {
            if (2 + p->cost[i + len] < best) {
                best = 2 + p->cost[i + len];
                step = {kStepMatch, uint8_t(len)};
            }
        }
        if (in[i] == ' ' && i + 1 < n && in[i + 1] >= 0x40 && in[i + 1] < 0x80 && 1 + p->cost[i + 2] < best) {
            best = 1 + p->cost[i + 2];
            step = {kStepPair, 2};
        }
        if (IsPlainByte(in[i])) {
            if (1 + p->cost[i + 1] < best) {
                best = 1 + p->cost[i + 1];
                step = {kStepPlain, 1};
            }
        } else {
            // A run may carry plain bytes along; starting one at a plain byte never pays.
            uint32_t most = n - i < kMaxLiteralRun ? n - i : kMaxLiteralRun;
            for (uint32_t k = most; k >= 1; k--) {
                if (1 + k + p->cost[i + k] < best) {
                    best = 1 + k + p->cost[i + k];
                    step = {kStepRun, uint8_t(k)};
                }
            }
        }
        p->cost[i] = best;
        p->step[i] = step;
    }
}

uint32_t EmitSteps(const Parse* p, const uint8_t* in, uint32_t n, uint8_t* out) {
    uint32_t o = 0;
    for (uint32_t i = 0; i < n; i += p->step[i].length) {
        Step s = p->step[i];
        switch (s.kind) {
            case kStepPlain:
                out[o++] = in[i];
                break;
            case kStepPair:
                out[o++] = uint8_t(in[i + 1] ^ 0x80);
                break;
            case kStepMatch:
                WriteBig16(out + o, 0x8000 | uint32_t(p->matchDistance[i]) << 3 | (s.length - kMinMatch));
                o += 2;
                break;
            case kStepRun:
                out[o++] = s.length;
                std::memcpy(out + o, in + i, s.length);
                o += s.length;
                break;
        }
    }
    return o;
}

}  // namespace

uint8_t* PalmDocCompress(const uint8_t* in, uint32_t n, uint32_t* outLength) {
    // Worst case: every byte inside a literal run, one count byte per eight.
    uint8_t* out = static_cast<uint8_t*>(std::malloc(size_t(n) + n / 8 + 16));
    Matcher* m = static_cast<Matcher*>(std::malloc(sizeof(Matcher)));
    Parse parse = {};
    if (!out || !m || !AllocParse(&parse, n)) {
        std::free(out);
        std::free(m);
        FreeParse(&parse);
        return nullptr;
    }
    m->in = in;
    m->n = n;
    for (int32_t& h : m->head) h = kNone;
    for (uint32_t i = 0; i < n; i++) {
        Match match = FindMatch(m, i);
        parse.matchLength[i] = uint8_t(match.length);
        parse.matchDistance[i] = uint16_t(match.distance);
        Insert(m, i);
    }
    std::free(m);
    ChooseSteps(&parse, in, n);
    *outLength = EmitSteps(&parse, in, n, out);
    FreeParse(&parse);
    return out;
}

uint8_t* BuildDataItem(const uint8_t* data, uint32_t n, uint16_t tag1, uint16_t tag2, uint32_t* size) {
    if (!data || n == 0 || n > 0xFFFF) return nullptr;
    uint32_t compressed = 0;
    uint8_t* packed = PalmDocCompress(data, n, &compressed);
    if (!packed) return nullptr;
    // The record length counts C, U, the data and the four trailing bytes.
    uint32_t recordLength = 4 + compressed + 4;
    if (recordLength > 0xFFFF) {
        std::free(packed);
        return nullptr;
    }
    uint32_t total = 6 + recordLength;
    uint8_t* item = static_cast<uint8_t*>(std::malloc(total));
    if (item) {
        WriteBig16(item, recordLength);
        WriteBig16(item + 2, tag1);
        WriteBig16(item + 4, tag2);
        WriteBig16(item + 6, compressed);
        WriteBig16(item + 8, n);
        std::memcpy(item + 10, packed, compressed);
        std::memset(item + 10 + compressed, 0, 4);
        *size = total;
    }
    std::free(packed);
    return item;
}
