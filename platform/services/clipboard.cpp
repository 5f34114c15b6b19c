// The clipboard's portable part: the program's own contents in memory, the open/close protocol, the
// registered format names, and the cache of another program's data read through the backend while
// the clipboard is open. Every entry is stored with two zero bytes after it.
#include "platform/services/clipboard.h"

#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/services/alloc.h"
#include "platform/services/clipboard_backend.h"

namespace {

struct ClipEntry {
    uint32_t format;
    uint8_t* bytes;  // from malloc: size bytes of data, then two zero bytes
    size_t size;
};

void FreeEntries(std::vector<ClipEntry>& list) {
    for (ClipEntry& e : list) free(e.bytes);
    list.clear();
    list.shrink_to_fit();
}

struct ClipState {
    std::vector<ClipEntry> own;      // the program's contents
    std::vector<ClipEntry> foreign;  // another program's data read while open
    std::vector<std::u16string> names;
    const ClipboardBackend* backend;
    int open;
    int changed;  // emptied or set while open
    // What is still on the clipboard when the program ends goes with it (a checker counts it lost).
    ~ClipState() {
        FreeEntries(own);
        FreeEntries(foreign);
    }
};

ClipState C;

ClipEntry* FindEntry(std::vector<ClipEntry>& list, uint32_t format) {
    for (ClipEntry& e : list) {
        if (e.format == format) return &e;
    }
    return nullptr;
}

// Whether reads go to another program's data: only while the program has not changed the contents
// itself since opening.
bool ReadsForeign() {
    return C.backend && !C.changed && C.backend->foreign();
}

// A copy of size bytes followed by two zero bytes; nullptr when memory ran out.
uint8_t* CopyBytes(const void* data, size_t size) {
    if (size > SIZE_MAX - 2) return nullptr;
    uint8_t* p = static_cast<uint8_t*>(AllocMemory(size + 2));
    if (!p) return nullptr;
    if (size) memcpy(p, data, size);
    p[size] = p[size + 1] = 0;
    return p;
}

const void* EntryData(const ClipEntry* e, size_t* size) {
    if (size) *size = e->size;
    return e->bytes;
}

const void* FetchForeign(uint32_t format, size_t* size) {
    if (ClipEntry* e = FindEntry(C.foreign, format)) return EntryData(e, size);
    void* data = nullptr;
    size_t n = 0;
    if (C.backend->fetch(format, &data, &n) != 0) return nullptr;
    uint8_t* copy = CopyBytes(data, n);
    free(data);
    if (!copy) return nullptr;
    C.foreign.push_back({format, copy, n});
    return EntryData(&C.foreign.back(), size);
}

}  // namespace

int OpenClipboard(PlatformWindow*) {
    if (C.open) return 0;
    C.open = 1;
    C.changed = 0;
    FreeEntries(C.foreign);
    return 1;
}

int CloseClipboard() {
    if (!C.open) return 0;
    C.open = 0;
    FreeEntries(C.foreign);
    if (C.changed && C.backend) C.backend->publish();
    C.changed = 0;
    return 1;
}

int EmptyClipboard() {
    if (!C.open) return 0;
    FreeEntries(C.own);
    FreeEntries(C.foreign);
    C.changed = 1;
    return 1;
}

int SetClipboardData(uint32_t format, const void* data, size_t size) {
    if (!C.open || format == 0 || (!data && size)) return 0;
    uint8_t* copy = CopyBytes(data, size);
    return copy ? SetClipboardBlock(format, copy, size) : 0;
}

int SetClipboardBlock(uint32_t format, void* block, size_t size) {
    auto* bytes = static_cast<uint8_t*>(block);
    if (!C.open || format == 0 || !bytes) {
        free(bytes);
        return 0;
    }
    bytes[size] = bytes[size + 1] = 0;
    C.changed = 1;
    if (ClipEntry* e = FindEntry(C.own, format)) {
        free(e->bytes);
        e->bytes = bytes;
        e->size = size;
    } else {
        C.own.push_back({format, bytes, size});
    }
    return 1;
}

const void* GetClipboardData(uint32_t format, size_t* size) {
    if (size) *size = 0;
    if (!C.open || format == 0) return nullptr;
    if (ReadsForeign()) return FetchForeign(format, size);
    ClipEntry* e = FindEntry(C.own, format);
    return e ? EntryData(e, size) : nullptr;
}

int IsClipboardFormatAvailable(uint32_t format) {
    if (format == 0) return 0;
    if (ReadsForeign()) {
        if (C.open && FindEntry(C.foreign, format)) return 1;
        return C.backend->offers(format) ? 1 : 0;
    }
    return FindEntry(C.own, format) ? 1 : 0;
}

uint32_t RegisterClipboardFormat(const char16_t* name) {
    if (!name || !name[0]) return 0;
    for (size_t i = 0; i < C.names.size(); i++) {
        if (C.names[i] == name) return kFirstRegisteredClipboardFormat + uint32_t(i);
    }
    C.names.emplace_back(name);
    return kFirstRegisteredClipboardFormat + uint32_t(C.names.size() - 1);
}

int GetClipboardFormatName(uint32_t format, char16_t* out, int cap) {
    if (format < kFirstRegisteredClipboardFormat || !out || cap <= 0) return 0;
    size_t i = format - kFirstRegisteredClipboardFormat;
    if (i >= C.names.size()) {
        out[0] = 0;
        return 0;
    }
    const std::u16string& name = C.names[i];
    int n = int(std::min(name.size(), size_t(cap - 1)));
    memcpy(out, name.data(), size_t(n) * sizeof(char16_t));
    out[n] = 0;
    return n;
}

void SetClipboardBackend(const ClipboardBackend* backend) {
    C.backend = backend;
    FreeEntries(C.foreign);
}

const ClipboardBackend* GetClipboardBackend() {
    return C.backend;
}

const void* ClipboardOwnData(uint32_t format, size_t* size) {
    if (size) *size = 0;
    ClipEntry* e = FindEntry(C.own, format);
    return e ? EntryData(e, size) : nullptr;
}

int ClipboardOwnFormats(uint32_t* out, int cap) {
    int n = 0;
    for (const ClipEntry& e : C.own) {
        if (n < cap && out) out[n] = e.format;
        n++;
    }
    return n;
}
