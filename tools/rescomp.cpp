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

#include "platform/window/controls.h"
#include "platform/window/dialog.h"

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


// ---- Dialog templates ----------------------------------------------------------------------------

struct StyleName {
    const char* name;
    uint32_t value;
};

const StyleName kStyleNames[] = {
    {"WS_POPUP", WS_POPUP},       {"WS_CHILD", WS_CHILD},
    {"WS_VISIBLE", WS_VISIBLE},   {"WS_DISABLED", WS_DISABLED},
    {"WS_BORDER", WS_BORDER},     {"WS_CAPTION", WS_CAPTION},
    {"WS_SYSMENU", WS_SYSMENU},   {"WS_VSCROLL", WS_VSCROLL},
    {"WS_HSCROLL", WS_HSCROLL},   {"WS_TABSTOP", WS_TABSTOP},
    {"WS_GROUP", WS_GROUP},       {"DS_SETFONT", DS_SETFONT},
    {"DS_MODALFRAME", DS_MODALFRAME}, {"DS_CENTER", DS_CENTER},
    {"WS_EX_CAPTIONOKBTN", WS_EX_CAPTIONOKBTN},
    {"SS_LEFT", SS_LEFT},         {"SS_CENTER", SS_CENTER},
    {"SS_RIGHT", SS_RIGHT},       {"SS_BITMAP", SS_BITMAP},
    {"SS_NOPREFIX", SS_NOPREFIX}, {"SS_NOTIFY", SS_NOTIFY},
    {"BS_PUSHBUTTON", BS_PUSHBUTTON}, {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON},
    {"BS_CHECKBOX", BS_CHECKBOX}, {"BS_AUTOCHECKBOX", BS_AUTOCHECKBOX},
    {"BS_RADIOBUTTON", BS_RADIOBUTTON}, {"BS_AUTORADIOBUTTON", BS_AUTORADIOBUTTON},
    {"BS_OWNERDRAW", BS_OWNERDRAW}, {"LBS_NOTIFY", LBS_NOTIFY},
    {"LBS_SORT", LBS_SORT},       {"LBS_NOINTEGRALHEIGHT", LBS_NOINTEGRALHEIGHT},
    {"ES_LEFT", ES_LEFT},         {"ES_CENTER", ES_CENTER},
    {"ES_RIGHT", ES_RIGHT},       {"ES_MULTILINE", ES_MULTILINE},
    {"ES_AUTOVSCROLL", ES_AUTOVSCROLL}, {"ES_AUTOHSCROLL", ES_AUTOHSCROLL},
    {"ES_NOHIDESEL", ES_NOHIDESEL}, {"ES_READONLY", ES_READONLY},
    {"ES_WANTRETURN", ES_WANTRETURN}, {"SBS_VERT", SBS_VERT},
};

// "A|B|0x10" to a number; false for an unknown name.
bool ParseStyle(const std::string& text, uint32_t* out) {
    *out = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t bar = text.find('|', start);
        std::string part = text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        char* end = nullptr;
        unsigned long v = std::strtoul(part.c_str(), &end, 0);
        bool known = !part.empty() && end && *end == 0;
        for (const StyleName& n : kStyleNames)
            if (part == n.name) {
                v = n.value;
                known = true;
            }
        if (!known) return false;
        *out |= uint32_t(v);
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return true;
}

// The words of a line: bare words, and quoted strings (\" and \\ escapes) without their quotes.
bool SplitWords(const char* line, std::vector<std::string>* words) {
    words->clear();
    const char* p = line;
    for (;;) {
        while (*p == ' ' || *p == '\t') p++;
        if (!*p || *p == '#') return true;
        std::string w;
        if (*p == '"') {
            for (p++; *p && *p != '"'; p++) {
                if (*p == '\\' && (p[1] == '"' || p[1] == '\\')) p++;
                w.push_back(*p);
            }
            if (*p != '"') return false;
            p++;
        } else {
            while (*p && *p != ' ' && *p != '\t') w.push_back(*p++);
        }
        words->push_back(w);
    }
}

std::u16string Utf16(const std::string& s) {
    std::vector<unsigned char> b = Utf16Bytes(s);
    std::u16string out;
    for (size_t i = 0; i + 1 < b.size(); i += 2) out.push_back(char16_t(b[i] | (b[i + 1] << 8)));
    while (!out.empty() && out.back() == 0) out.pop_back();
    return out;
}

struct DialogBuild {
    DialogTemplate tpl;
    std::vector<DialogItemTemplate> items;
};

// A CONTROL line: CONTROL id class style x y cx cy "text" [exstyle] [IMAGE n]
bool AddControl(const std::vector<std::string>& w, DialogBuild* d, std::vector<std::string>* texts) {
    if (w.size() < 9) return false;
    DialogItemTemplate it = {};
    it.id = int32_t(std::strtol(w[1].c_str(), nullptr, 0));
    if (!ParseStyle(w[3], &it.style)) return false;
    it.x = int16_t(std::atoi(w[4].c_str()));
    it.y = int16_t(std::atoi(w[5].c_str()));
    it.cx = int16_t(std::atoi(w[6].c_str()));
    it.cy = int16_t(std::atoi(w[7].c_str()));
    for (size_t i = 9; i < w.size(); i++) {
        if (w[i] == "IMAGE" && i + 1 < w.size())
            it.imageId = uint16_t(std::atoi(w[++i].c_str()));
        else if (!ParseStyle(w[i], &it.exStyle))
            return false;
    }
    texts->push_back(w[2]);
    texts->push_back(w[8]);
    d->items.push_back(it);
    return true;
}

// Reads a DIALOG block from its first line up to END and encodes it. Returns an error or nullptr.
const char* ReadDialog(FILE* f, const std::vector<std::string>& head, int* lineNo, Item* item) {
    // DIALOG id x y cx cy "caption"
    if (head.size() != 7) return "DIALOG needs: id x y cx cy \"caption\"";
    DialogBuild d = {};
    std::vector<std::string> texts;  // class and text of each control, in order
    std::string caption = head[6], face;
    item->type = 5;
    item->id = unsigned(std::atoi(head[1].c_str()));
    d.tpl.x = int16_t(std::atoi(head[2].c_str()));
    d.tpl.y = int16_t(std::atoi(head[3].c_str()));
    d.tpl.cx = int16_t(std::atoi(head[4].c_str()));
    d.tpl.cy = int16_t(std::atoi(head[5].c_str()));
    char line[4096];
    std::vector<std::string> w;
    while (std::fgets(line, sizeof line, f)) {
        (*lineNo)++;
        line[std::strcspn(line, "\r\n")] = 0;
        if (!SplitWords(line, &w)) return "unterminated string";
        if (w.empty()) continue;
        if (w[0] == "END") {
            std::u16string cap = Utf16(caption), fontFace = Utf16(face);
            std::vector<std::u16string> t16;
            for (const std::string& t : texts) t16.push_back(Utf16(t));
            for (size_t i = 0; i < d.items.size(); i++) {
                d.items[i].className = t16[2 * i].c_str();
                d.items[i].text = t16[2 * i + 1].c_str();
            }
            d.tpl.caption = cap.c_str();
            d.tpl.fontFace = fontFace.c_str();
            d.tpl.itemCount = uint16_t(d.items.size());
            d.tpl.items = d.items.data();
            uint32_t size = EncodeDialogTemplate(&d.tpl, nullptr, 0);
            if (size == 0) return "the dialog breaks the template's limits";
            item->bytes.resize(size);
            EncodeDialogTemplate(&d.tpl, item->bytes.data(), size);
            return nullptr;
        }
        if (w[0] == "STYLE" && w.size() == 2) {
            if (!ParseStyle(w[1], &d.tpl.style)) return "unknown style";
        } else if (w[0] == "EXSTYLE" && w.size() == 2) {
            if (!ParseStyle(w[1], &d.tpl.exStyle)) return "unknown style";
        } else if (w[0] == "FONT" && w.size() == 3) {
            d.tpl.pointSize = uint16_t(std::atoi(w[1].c_str()));
            face = w[2];
        } else if (w[0] == "CONTROL") {
            if (!AddControl(w, &d, &texts)) return "CONTROL needs: id class style x y cx cy \"text\" [exstyle] [IMAGE n]";
        } else {
            return "unknown line in a DIALOG";
        }
    }
    return "DIALOG without END";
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
        } else if (!std::strcmp(kind, "DIALOG")) {
            std::vector<std::string> head;
            if (!SplitWords(line, &head)) return Fail(script, lineNo, "unterminated string");
            Item it{5, 0, {}};
            if (const char* why = ReadDialog(f, head, &lineNo, &it)) return Fail(script, lineNo, why);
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
