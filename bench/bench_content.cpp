// The content store's speed: UnCompress over every built-in data item (MB/s of output) and the
// compressor over the same texts (MB/s of input). Without a built-in book both run on generated
// lesson-like text, and say so in their label.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "content/compress.h"
#include "content/content.h"
#include "tests/content/lesson_like_text.h"
#include "platform/services/resources.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One data item as both benchmarks use it: packed is what UnCompress reads, and text is what the
// compressor is fed.
struct Item {
    Bytes packed;     // the compressed data
    // Always equals text.size(): FromText sets it from text.size(), and Items sets it from the
    // length UnpackDataItem reports.
    uint32_t length;  // U
    Bytes text;       // the decompressed data
};

// The braced list is evaluated left to right, so text.size() is read before text is moved into the
// item; the buffer PalmDocCompress returns is copied and then freed.
Item FromText(Bytes text) {
    uint32_t size = 0;
    uint8_t* packed = PalmDocCompress(text.data(), uint32_t(text.size()), &size);
    Item item = {Bytes(packed, packed + size), uint32_t(text.size()), std::move(text)};
    std::free(packed);
    return item;
}

// The book's data items (lessons and index), or generated stand-ins when the build has none.
const std::vector<Item>& Items(bool* generated) {
    // Built on the first call only and shared by every benchmark; the flag is static too, so later
    // calls still report whether the items were generated.
    static std::vector<Item> items;
    static bool fromGenerator = false;
    if (items.empty()) {
        uint32_t count = 0;
        const ResourceEntry* all = BuiltinResources(&count);
        for (uint32_t i = 0; i < count; i++) {
            const ResourceEntry& r = all[i];
            if (r.type != RT_RCDATA || !((r.id >= 1001 && r.id <= 1053) || r.id == kIndexResourceId))
                continue;
            // Anything shorter cannot hold the 10-byte header whose bytes 6 and 7 are read below.
            if (r.size < 10) continue;
            uint32_t length = 0;
            uint8_t* text = UnpackDataItem(r.bytes, r.size, &length, nullptr);
            if (!text) continue;
            // Big-endian 16-bit count of packed bytes after the header; for example, bytes 0x01
            // and 0x2C give 300, so bytes 10 to 309 are kept.
            uint32_t c = uint32_t(r.bytes[6]) << 8 | r.bytes[7];
            items.push_back({Bytes(r.bytes + 10, r.bytes + 10 + c), length, Bytes(text, text + length)});
            std::free(text);
        }
        // Fallback when no resource qualified: 53 generated texts with sizes 4600 for seed 1 up to
        // 35800 for seed 53.
        if (items.empty()) {
            fromGenerator = true;
            for (uint32_t seed = 1; seed <= 53; seed++)
                items.push_back(FromText(LessonLikeText(seed, 4000 + seed * 600)));
        }
    }
    *generated = fromGenerator;
    return items;
}

void BM_UnCompressBook(benchmark::State& state) {
    bool generated = false;
    const std::vector<Item>& items = Items(&generated);
    int64_t bytes = 0;
    // Counts decompressed output over every iteration, so the reported MB/s is of output.
    for (auto _ : state) {
        for (const Item& item : items) {
            CompressedBlock block = {item.packed.data(), uint32_t(item.packed.size()), item.length};
            uint8_t* out = UnCompress(&block, nullptr);
            benchmark::DoNotOptimize(out);
            std::free(out);
            bytes += item.length;
        }
    }
    state.SetBytesProcessed(bytes);
    state.counters["items"] = double(items.size());
    state.SetLabel(generated ? "generated text" : "built-in book");
}
BENCHMARK(BM_UnCompressBook);

void BM_PalmDocCompressBook(benchmark::State& state) {
    bool generated = false;
    const std::vector<Item>& items = Items(&generated);
    int64_t bytes = 0, packedTotal = 0, textTotal = 0;
    for (auto _ : state) {
        // Reset on each pass so the ratio describes one pass over the items, while bytes keeps
        // growing for the throughput.
        packedTotal = textTotal = 0;
        for (const Item& item : items) {
            uint32_t size = 0;
            uint8_t* packed = PalmDocCompress(item.text.data(), uint32_t(item.text.size()), &size);
            benchmark::DoNotOptimize(packed);
            std::free(packed);
            bytes += item.text.size();
            packedTotal += size;
            textTotal += item.text.size();
        }
    }
    state.SetBytesProcessed(bytes);
    // Packed size as a percent of the text size; for example, 40000 bytes packed to 18000 gives
    // 45. An empty item list gives 0 instead of dividing by zero.
    state.counters["ratio%"] = textTotal ? 100.0 * double(packedTotal) / double(textTotal) : 0;
    state.SetLabel(generated ? "generated text" : "built-in book");
}
BENCHMARK(BM_PalmDocCompressBook);

// One 35 KB lesson, the size of the largest one in the book.
void BM_UnCompressLargestLesson(benchmark::State& state) {
    // Compressed once, before any timed iteration.
    static const Item item = FromText(LessonLikeText(99, 35180));
    for (auto _ : state) {
        CompressedBlock block = {item.packed.data(), uint32_t(item.packed.size()), item.length};
        uint8_t* out = UnCompress(&block, nullptr);
        benchmark::DoNotOptimize(out);
        std::free(out);
    }
    // One item per iteration, so the throughput is the iteration count times its output length.
    state.SetBytesProcessed(int64_t(state.iterations()) * item.length);
}
BENCHMARK(BM_UnCompressLargestLesson);

}  // namespace
