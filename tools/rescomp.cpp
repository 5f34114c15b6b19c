// orv-rc: compiles Orvendal's resource script into a C++ source file holding every resource as a
// read-only byte array and the table platform/resources.cpp searches. Build-time tool only.
//
// Usage: orv-rc SCRIPT [--book DIR] -o OUT.cpp
#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Item {
    unsigned type;
    unsigned id;
    std::vector<unsigned char> bytes;
};

bool ReadFile(const std::string& path, std::vector<unsigned char>* out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    unsigned char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->insert(out->end(), buf, buf + n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// UTF-8 text to UTF-16LE bytes with a terminating 0 (BMP only: resource strings need no more).
std::vector<unsigned char> Utf16Bytes(const std::string& s) {
    std::vector<unsigned char> out;
    for (size_t i = 0; i < s.size();) {
        unsigned c = (unsigned char)s[i];
        int extra = c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        c &= extra == 2 ? 0x0F : extra == 1 ? 0x1F : 0x7F;
        i++;
        for (int k = 0; k < extra && i < s.size(); k++, i++) c = (c << 6) | ((unsigned char)s[i] & 0x3F);
        out.push_back(c & 0xFF);
        out.push_back(c >> 8);
    }
    out.push_back(0);
    out.push_back(0);
    return out;
}

int Fail(const char* script, int line, const char* why) {
    std::fprintf(stderr, "%s:%d: %s\n", script, line, why);
    return 1;
}

bool AddBook(const std::string& dir, std::vector<Item>* items) {
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    std::vector<unsigned> ids;
    while (dirent* e = readdir(d)) {
        unsigned id;
        char tail[8];
        if (std::sscanf(e->d_name, "%u.%7s", &id, tail) == 2 && std::strcmp(tail, "res") == 0 && id <= 0xFFFF)
            ids.push_back(id);
    }
    closedir(d);
    std::sort(ids.begin(), ids.end());
    for (unsigned id : ids) {
        Item it{10, id, {}};
        if (!ReadFile(dir + "/" + std::to_string(id) + ".res", &it.bytes)) return false;
        items->push_back(std::move(it));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const char* script = nullptr;
    const char* out = nullptr;
    std::string book;
    for (int i = 1; i < argc; i++) {
        if (!std::strcmp(argv[i], "-o") && i + 1 < argc) out = argv[++i];
        else if (!std::strcmp(argv[i], "--book") && i + 1 < argc) book = argv[++i];
        else script = argv[i];
    }
    if (!script || !out) {
        std::fprintf(stderr, "usage: orv-rc SCRIPT [--book DIR] -o OUT.cpp\n");
        return 2;
    }
    std::string base = script;
    base = base.find('/') == std::string::npos ? "." : base.substr(0, base.rfind('/'));
    FILE* f = std::fopen(script, "r");
    if (!f) return Fail(script, 0, "cannot open the script");
    std::vector<Item> items;
    char line[4096];
    int lineNo = 0;
    while (std::fgets(line, sizeof line, f)) {
        lineNo++;
        line[std::strcspn(line, "\r\n")] = 0;
        char kind[16] = "";
        if (std::sscanf(line, "%15s", kind) != 1 || kind[0] == '#') continue;
        unsigned type = 0, id = 0;
        char arg[1024] = "";
        if (!std::strcmp(kind, "BOOK")) {
            if (book.empty() || !AddBook(book, &items)) return Fail(script, lineNo, "cannot read the book's data items");
        } else if (!std::strcmp(kind, "DATA") && std::sscanf(line, "%*s %u %1023s", &id, arg) == 2) {
            Item it{10, id, {}};
            if (!ReadFile(base + "/" + arg, &it.bytes)) return Fail(script, lineNo, "cannot read the file");
            items.push_back(std::move(it));
        } else if (!std::strcmp(kind, "FILE") && std::sscanf(line, "%*s %u %u %1023s", &type, &id, arg) == 3) {
            Item it{type, id, {}};
            if (!ReadFile(base + "/" + arg, &it.bytes)) return Fail(script, lineNo, "cannot read the file");
            items.push_back(std::move(it));
        } else if (!std::strcmp(kind, "STRING") && std::sscanf(line, "%*s %u", &id) == 1 && std::strchr(line, '"')) {
            const char* a = std::strchr(line, '"') + 1;
            const char* b = std::strrchr(line, '"');
            if (b <= a - 1) return Fail(script, lineNo, "unterminated string");
            items.push_back({6, id, Utf16Bytes(std::string(a, b))});
        } else {
            return Fail(script, lineNo, "unknown or malformed line");
        }
    }
    std::fclose(f);

    FILE* o = std::fopen(out, "w");
    if (!o) return Fail(out, 0, "cannot write");
    std::fprintf(o, "// Written by orv-rc from %s. Do not edit.\n#include \"platform/services/resources.h\"\n\n", script);
    for (size_t i = 0; i < items.size(); i++) {
        std::fprintf(o, "alignas(4) static const uint8_t r%zu[] = {", i);
        for (size_t k = 0; k < items[i].bytes.size(); k++)
            std::fprintf(o, "%s%u,", k % 24 ? "" : "\n", items[i].bytes[k]);
        std::fprintf(o, "%s};\n", items[i].bytes.empty() ? "0" : "");
    }
    std::fprintf(o, "\nextern const ResourceEntry kBuiltinResources[] = {\n");
    for (size_t i = 0; i < items.size(); i++)
        std::fprintf(o, "    {%u, %u, %zu, r%zu},\n", items[i].type, items[i].id, items[i].bytes.size(), i);
    std::fprintf(o, "    {0, 0, 0, nullptr}};\nextern const uint32_t kBuiltinResourceCount = %zu;\n", items.size());
    return std::fclose(o) == 0 ? 0 : 1;
}
