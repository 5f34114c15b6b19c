// Lesson-like text for the compressor's tests and benchmarks: records of Hebrew words in the
// stored coding, a vocabulary with a few common words, punctuation, rules and back links, and the
// end marker. The same seed always gives the same bytes.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

inline std::vector<uint8_t> LessonLikeText(uint32_t seed, size_t approxSize) {
    using Bytes = std::vector<uint8_t>;
    std::mt19937 rng(seed);
    std::vector<Bytes> words;
    for (int i = 0; i < 400; i++) {
        Bytes w(2 + rng() % 6);
        for (uint8_t& c : w) c = uint8_t(0x61 + rng() % 27);
        words.push_back(w);
    }
    std::geometric_distribution<int> pick(0.02);
    Bytes t;
    while (t.size() < approxSize) {
        switch (rng() % 10) {
            case 0:
                t.insert(t.end(), {0xC7, 0xD2, 0x00});
                break;
            case 1:
                t.insert(t.end(), {0xC7, 0xA0, 0xFF, 0xFF, '<', '<', '<', 0x00});
                break;
            default: {
                t.insert(t.end(), {uint8_t(rng() % 2 ? 0xB1 : 0xB2), uint8_t(rng() % 2 ? 0 : 12), '.'});
                int n = 8 + rng() % 60;
                for (int k = 0; k < n; k++) {
                    if (k) t.push_back(rng() % 9 ? ' ' : ',');
                    const Bytes& w = words[pick(rng) % words.size()];
                    t.insert(t.end(), w.begin(), w.end());
                }
                t.push_back(0);
            }
        }
    }
    t.push_back(0);
    return t;
}
