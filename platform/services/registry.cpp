#include "platform/services/registry.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/services/alloc.h"
#include "platform/services/system.h"

// The settings file, one item a line:
//   Orvendal Settings 1
//   [HKEY_CURRENT_USER\Software\Kelvarin\Orvendal]
//   "FontName"="David"            REG_SZ ending in its one 0 character: UTF-8, escapes \" \\ \uXXXX
//   "Lesson"=dword:0000000c       REG_DWORD of 4 bytes
//   "SearchString"=hex:e0,e1,00   REG_BINARY; a long list goes on over lines ending in ",\"
//   "Other"=hex(7):41,00,00,00    any other type, and values the forms above cannot hold exactly
//   @="..."                       the key's default value
// Blank lines and lines starting with ';' are ignored (and not written back). The whole tree is
// written back, so keys, values and even hives the program never asks for survive a save.

namespace {

constexpr size_t kMaxFileSize = 4 * 1024 * 1024;
constexpr size_t kMaxComponent = 255;
constexpr size_t kMaxPath = 512;
constexpr size_t kMaxSectionPath = kMaxPath + kMaxComponent + 1;  // the hive's name and the path below it
constexpr size_t kMaxValueName = 16383;
// Far beyond what the program keeps; they bound what a hostile file can make the store allocate.
constexpr size_t kMaxKeys = 10000;
constexpr size_t kMaxValues = 100000;
constexpr size_t kWrapColumn = 76;
constexpr char kHeader[] = "Orvendal Settings 1";
constexpr char16_t kUserHive[] = u"HKEY_CURRENT_USER";

struct RegValue {
    std::u16string name;
    uint32_t type;
    std::vector<uint8_t> data;
};

struct RegNode {
    std::u16string name;
    std::vector<std::unique_ptr<RegNode>> children;
    std::unordered_map<std::u16string, RegNode*> childIndex;  // by ASCII-folded name
    std::vector<RegValue> values;
    std::unordered_map<std::u16string, size_t> valueIndex;  // by ASCII-folded name
};

struct Store {
    RegNode top;  // its children are the hives: HKEY_CURRENT_USER and any other the file names
    RegNode* user = nullptr;
    std::string path;
    size_t keyCount = 0;
    size_t valueCount = 0;
    bool dirty = false;
    bool damaged = false;  // the file could not be read whole: keep it before replacing it
    // What the file held when this store read it (or last wrote it): the common ground for merging
    // with what another process has written there since. Not kept for a store read from memory.
    bool fromFile = false;
    std::string readText;
};

// How values are merged into a file another process changed since this store read it.
struct MergeRule {
    int kind;
    int group;
};
std::unordered_map<std::u16string, MergeRule> mergeRules;  // by folded "key path\value name"

Store* store;
// Why the last flush failed, and where it kept a damaged file (for the shell's report).
std::string flushFailure;
std::string keptDamaged;
// Keys opened before RegReloadStore point into a store that is gone; the generation tells them apart.
uint32_t storeGeneration = 1;
int openKeys;
bool exitFlushRegistered;

// ---- Names ----

char16_t FoldChar(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

std::u16string Folded(const std::u16string& s) {
    std::u16string f(s);
    for (char16_t& c : f) c = FoldChar(c);
    return f;
}

bool IsHighSurrogate(uint32_t c) {
    return c >= 0xD800 && c < 0xDC00;
}
bool IsLowSurrogate(uint32_t c) {
    return c >= 0xDC00 && c < 0xE000;
}

// A key name can be written in a section line as it is: no control character, no lone surrogate.
bool ValidKeyName(const std::u16string& s) {
    if (s.empty() || s.size() > kMaxComponent) return false;
    for (size_t i = 0; i < s.size(); i++) {
        char16_t c = s[i];
        if (c < 0x20 || c == 0x7F || c == u'\\' || IsLowSurrogate(c)) return false;
        if (IsHighSurrogate(c)) {
            if (i + 1 >= s.size() || !IsLowSurrogate(s[i + 1])) return false;
            i++;
        }
    }
    return true;
}

bool SplitKeyPath(const char16_t* path, std::vector<std::u16string>* parts) {
    parts->clear();
    if (!path) return true;
    size_t total = 0;
    std::u16string part;
    for (const char16_t* p = path; *p; p++) {
        if (++total > kMaxPath) return false;
        if (*p == u'\\') {
            parts->push_back(std::move(part));
            part.clear();
        } else {
            part.push_back(*p);
        }
    }
    if (total == 0) return true;
    parts->push_back(std::move(part));
    for (const std::u16string& name : *parts)
        if (!ValidKeyName(name)) return false;
    return true;
}

bool ValueName(const char16_t* name, std::u16string* out) {
    out->clear();
    if (!name) return true;
    for (const char16_t* p = name; *p; p++) {
        if (out->size() >= kMaxValueName) return false;
        out->push_back(*p);
    }
    return true;
}

// ---- The tree ----

RegNode* FindChild(RegNode* node, const std::u16string& name) {
    auto it = node->childIndex.find(Folded(name));
    return it == node->childIndex.end() ? nullptr : it->second;
}

RegNode* AddChild(Store* s, RegNode* node, const std::u16string& name) {
    if (s->keyCount >= kMaxKeys) return nullptr;
    auto child = std::make_unique<RegNode>();
    child->name = name;
    RegNode* added = child.get();
    node->children.push_back(std::move(child));
    node->childIndex.emplace(Folded(name), added);
    s->keyCount++;
    return added;
}

RegValue* FindValue(RegNode* node, const std::u16string& name) {
    auto it = node->valueIndex.find(Folded(name));
    return it == node->valueIndex.end() ? nullptr : &node->values[it->second];
}

// Stores a value, keeping the spelling of a name already there. *changed tells whether the store
// now differs from before.
int PutValue(Store* s, RegNode* node, const std::u16string& name, uint32_t type, const uint8_t* data,
             size_t size, bool* changed) {
    RegValue* v = FindValue(node, name);
    if (v) {
        *changed = v->type != type || v->data.size() != size ||
                   (size && std::memcmp(v->data.data(), data, size) != 0);
        v->type = type;
        v->data.assign(data, data + size);
        return kRegOk;
    }
    if (s->valueCount >= kMaxValues) return kRegNoMemory;
    node->values.push_back(RegValue{name, type, std::vector<uint8_t>(data, data + size)});
    node->valueIndex.emplace(Folded(name), node->values.size() - 1);
    s->valueCount++;
    *changed = true;
    return kRegOk;
}

bool RemoveValue(Store* s, RegNode* node, const std::u16string& name) {
    auto it = node->valueIndex.find(Folded(name));
    if (it == node->valueIndex.end()) return false;
    size_t gone = it->second;
    node->values.erase(node->values.begin() + gone);
    node->valueIndex.erase(it);
    for (auto& entry : node->valueIndex)
        if (entry.second > gone) entry.second--;
    s->valueCount--;
    return true;
}

void FlushAtExit() {
    RegFlush();
}

Store* NewStore() {
    Store* s = new Store;
    s->user = AddChild(s, &s->top, kUserHive);
    s->path = RegStorePath();
    if (!exitFlushRegistered) {
        exitFlushRegistered = true;
        std::atexit(FlushAtExit);
    }
    return s;
}

// ---- Reading the file ----

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads 1 to maxDigits hex digits at *i.
bool ParseHexNumber(std::string_view s, size_t* i, int maxDigits, uint32_t* out) {
    uint32_t v = 0;
    int n = 0;
    for (; *i < s.size() && n < maxDigits && HexDigit(s[*i]) >= 0; (*i)++, n++)
        v = v * 16 + uint32_t(HexDigit(s[*i]));
    *out = v;
    return n > 0;
}

// One UTF-8 sequence, strictly: no overlong forms, no surrogates, nothing above U+10FFFF.
// Returns the bytes used, 0 when the bytes are not UTF-8.
size_t DecodeUtf8(std::string_view s, size_t i, uint32_t* cp) {
    unsigned char c = (unsigned char)s[i];
    size_t len;
    uint32_t v, min;
    if (c < 0x80) {
        *cp = c;
        return 1;
    } else if (c >= 0xC2 && c < 0xE0) {
        len = 2, v = c & 0x1F, min = 0x80;
    } else if (c >= 0xE0 && c < 0xF0) {
        len = 3, v = c & 0x0F, min = 0x800;
    } else if (c >= 0xF0 && c < 0xF5) {
        len = 4, v = c & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (s.size() - i < len) return 0;
    for (size_t k = 1; k < len; k++) {
        unsigned char t = (unsigned char)s[i + k];
        if ((t & 0xC0) != 0x80) return 0;
        v = (v << 6) | (t & 0x3F);
    }
    if (v < min || v > 0x10FFFF || (v >= 0xD800 && v < 0xE000)) return 0;
    *cp = v;
    return len;
}

void PushCodePoint(std::u16string* out, uint32_t cp) {
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out->push_back(char16_t(0xD800 + (cp >> 10)));
        out->push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    } else {
        out->push_back(char16_t(cp));
    }
}

// A quoted string at *i (which holds the opening quote), with the escapes \\, \" and \uXXXX.
bool ParseQuoted(std::string_view s, size_t* i, size_t maxUnits, std::u16string* out) {
    out->clear();
    size_t p = *i + 1;
    while (p < s.size()) {
        char c = s[p];
        if (c == '"') {
            *i = p + 1;
            return true;
        }
        if (c == '\\') {
            if (++p >= s.size()) return false;
            if (s[p] == '\\' || s[p] == '"') {
                out->push_back(char16_t(s[p++]));
            } else if (s[p] == 'u') {
                size_t q = ++p;
                uint32_t unit;
                if (!ParseHexNumber(s, &q, 4, &unit) || q - p != 4) return false;
                out->push_back(char16_t(unit));
                p = q;
            } else {
                return false;
            }
        } else if ((unsigned char)c < 0x20 && c != '\t') {
            return false;
        } else {
            uint32_t cp;
            size_t len = DecodeUtf8(s, p, &cp);
            if (!len) return false;
            PushCodePoint(out, cp);
            p += len;
        }
        if (out->size() > maxUnits) return false;
    }
    return false;
}

// "hex:" lists: bytes of one or two hex digits separated by commas.
bool ParseHexList(std::string_view s, size_t* i, std::vector<uint8_t>* out) {
    out->clear();
    size_t p = *i;
    if (p == s.size()) return true;
    for (;;) {
        uint32_t byte;
        if (!ParseHexNumber(s, &p, 2, &byte) || out->size() >= kRegMaxValueSize) return false;
        out->push_back(uint8_t(byte));
        while (p < s.size() && IsSpace(s[p])) p++;
        if (p >= s.size() || s[p] != ',') break;
        p++;
        while (p < s.size() && IsSpace(s[p])) p++;
    }
    *i = p;
    return true;
}

bool ParseValueData(std::string_view s, size_t* i, uint32_t* type, std::vector<uint8_t>* data) {
    std::string_view rest = s.substr(*i);
    if (rest.starts_with('"')) {
        std::u16string text;
        if (!ParseQuoted(s, i, kRegMaxValueSize / 2 - 1, &text)) return false;
        text.push_back(0);
        *type = REG_SZ;
        data->resize(text.size() * 2);
        std::memcpy(data->data(), text.data(), data->size());
        return true;
    }
    if (rest.starts_with("dword:")) {
        size_t p = *i + 6;
        uint32_t v;
        if (!ParseHexNumber(s, &p, 8, &v)) return false;
        *type = REG_DWORD;
        data->resize(4);
        std::memcpy(data->data(), &v, 4);
        *i = p;
        return true;
    }
    if (rest.starts_with("hex:")) {
        *type = REG_BINARY;
        *i += 4;
        return ParseHexList(s, i, data);
    }
    if (rest.starts_with("hex(")) {
        size_t p = *i + 4;
        if (!ParseHexNumber(s, &p, 8, type) || s.substr(p, 2) != "):") return false;
        *i = p + 2;
        return ParseHexList(s, i, data);
    }
    return false;
}

// Returns false when the line is not a value this store reads, or names a value already read.
bool ParseValueLine(Store* s, RegNode* node, std::string_view line) {
    size_t i = 0;
    std::u16string name;
    if (line[0] == '@') {
        i = 1;
    } else if (!ParseQuoted(line, &i, kMaxValueName, &name)) {
        return false;
    }
    while (i < line.size() && IsSpace(line[i])) i++;
    if (i >= line.size() || line[i] != '=') return false;
    i++;
    while (i < line.size() && IsSpace(line[i])) i++;
    uint32_t type;
    std::vector<uint8_t> data;
    if (!ParseValueData(line, &i, &type, &data)) return false;
    while (i < line.size() && IsSpace(line[i])) i++;
    if (i != line.size()) return false;
    bool again = FindValue(node, name) != nullptr;
    bool changed;
    if (PutValue(s, node, name, type, data.data(), data.size(), &changed) != kRegOk) return false;
    return !again;
}

// A section line "[HIVE\path]": returns its key, created when new; nullptr when the line is not one.
RegNode* ParseSection(Store* s, std::string_view line) {
    if (line.size() < 3 || line.back() != ']' || line[1] == '-') return nullptr;
    std::string_view inner = line.substr(1, line.size() - 2);
    std::u16string path;
    for (size_t i = 0; i < inner.size();) {
        uint32_t cp;
        size_t len = DecodeUtf8(inner, i, &cp);
        if (!len) return nullptr;
        PushCodePoint(&path, cp);
        if (path.size() > kMaxSectionPath) return nullptr;
        i += len;
    }
    // Every name is checked before any key is made, so that a bad line leaves no trace.
    std::vector<std::u16string> names;
    for (size_t start = 0;;) {
        size_t end = path.find(u'\\', start);
        names.push_back(path.substr(start, end == std::u16string::npos ? end : end - start));
        if (!ValidKeyName(names.back())) return nullptr;
        if (end == std::u16string::npos) break;
        start = end + 1;
    }
    RegNode* node = &s->top;
    for (const std::u16string& name : names) {
        RegNode* child = FindChild(node, name);
        if (!child) child = AddChild(s, node, name);
        if (!child) return nullptr;
        node = child;
    }
    return node;
}

// A hex list goes on over the next line when this one ends in ",\" or ":\" and the next is indented.
bool ContinuesOnNextLine(const std::string& line) {
    size_t n = line.size();
    return n >= 2 && line[n - 1] == '\\' && (line[n - 2] == ',' || line[n - 2] == ':');
}

void ParseInto(Store* s, const uint8_t* bytes, size_t size) {
    std::string_view text((const char*)bytes, size);
    if (text.size() > kMaxFileSize) {
        // Read up to the last whole line within the limit: a line cut short could read as a
        // different value.
        size_t cut = text.substr(0, kMaxFileSize).rfind('\n');
        text = text.substr(0, cut == std::string_view::npos ? 0 : cut + 1);
        s->damaged = true;
    }
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    RegNode* current = nullptr;
    bool headerSeen = false;
    size_t pos = 0;
    auto nextLine = [&]() {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        return Trimmed(line);
    };
    while (pos < text.size()) {
        std::string_view line = nextLine();
        if (line.empty()) continue;
        if (!headerSeen) {
            headerSeen = true;
            if (line == kHeader) continue;
            s->damaged = true;
        }
        if (line[0] == ';') continue;
        if (line[0] == '[') {
            current = ParseSection(s, line);
            if (!current) s->damaged = true;
        } else if (line[0] == '"' || line[0] == '@') {
            std::string joined(line);
            while (ContinuesOnNextLine(joined) && pos < text.size() &&
                   (text[pos] == ' ' || text[pos] == '\t')) {
                joined.pop_back();
                joined += nextLine();
            }
            if (!current || !ParseValueLine(s, current, joined)) s->damaged = true;
        } else {
            s->damaged = true;
        }
    }
}

// A symbolic link to the settings file (a dotfiles folder) stays a link: the file it names is
// the one read and replaced.
std::string ResolvedPath(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return path;
    std::string resolved(real);
    std::free(real);
    return resolved;
}

// Reads the file whole (up to one byte past the reading limit, which ParseInto cuts off as damage).
// Returns false when there is no file; *damaged is set when one is there but cannot be read.
bool ReadFileBytes(const std::string& path, std::string* bytes, bool* damaged) {
    bytes->clear();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno != ENOENT) *damaged = true;
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *damaged = true;
        close(fd);
        return true;
    }
    // One byte past the limit tells an oversized file from one that just fits.
    size_t limit = kMaxFileSize + 1;
    bytes->resize(std::min(size_t(st.st_size) + 1, limit));
    size_t got = 0;
    for (;;) {
        if (got == bytes->size()) {
            if (got == limit) break;
            bytes->resize(std::min(got * 2, limit));
        }
        ssize_t n = read(fd, bytes->data() + got, bytes->size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) *damaged = true;
        if (n <= 0) break;
        got += size_t(n);
    }
    close(fd);
    bytes->resize(got);
    return true;
}

void ReadStoreFile(Store* s) {
    if (s->path.empty()) return;
    s->path = ResolvedPath(s->path);
    s->fromFile = true;
    ReadFileBytes(s->path, &s->readText, &s->damaged);
    ParseInto(s, (const uint8_t*)s->readText.data(), s->readText.size());
}

Store* CurrentStore() {
    if (!store) {
        store = NewStore();
        ReadStoreFile(store);
    }
    return store;
}

// ---- Writing the file ----

void AppendUtf8(std::string* out, uint32_t cp) {
    if (cp < 0x80) {
        out->push_back(char(cp));
    } else if (cp < 0x800) {
        out->push_back(char(0xC0 | (cp >> 6)));
        out->push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out->push_back(char(0xE0 | (cp >> 12)));
        out->push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(char(0xF0 | (cp >> 18)));
        out->push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out->push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(char(0x80 | (cp & 0x3F)));
    }
}

// Text as UTF-8; with quoted set, also the escapes a quoted string needs. Key names (never quoted)
// hold no character that would need one.
void AppendText(std::string* out, const char16_t* s, size_t n, bool quoted) {
    if (quoted) out->push_back('"');
    for (size_t i = 0; i < n; i++) {
        uint32_t c = s[i];
        if (quoted && (c == '"' || c == '\\')) {
            out->push_back('\\');
            out->push_back(char(c));
        } else if (IsHighSurrogate(c) && i + 1 < n && IsLowSurrogate(s[i + 1])) {
            AppendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00));
        } else if (c < 0x20 || c == 0x7F || IsHighSurrogate(c) || IsLowSurrogate(c)) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", unsigned(c));
            *out += esc;
        } else {
            AppendUtf8(out, c);
        }
    }
    if (quoted) out->push_back('"');
}

// REG_SZ whose data is whole 16-bit characters ending in a 0 one: written as a quoted string.
bool IsPlainText(const RegValue& v) {
    size_t n = v.data.size();
    return v.type == REG_SZ && n >= 2 && n % 2 == 0 && v.data[n - 2] == 0 && v.data[n - 1] == 0;
}

void AppendValue(std::string* out, const RegValue& v) {
    size_t lineStart = out->size();
    if (v.name.empty()) {
        out->push_back('@');
    } else {
        AppendText(out, v.name.data(), v.name.size(), true);
    }
    out->push_back('=');
    char buf[24];
    if (IsPlainText(v)) {
        std::u16string text(v.data.size() / 2 - 1, u'\0');
        std::memcpy(text.data(), v.data.data(), text.size() * 2);
        AppendText(out, text.data(), text.size(), true);
    } else if (v.type == REG_DWORD && v.data.size() == 4) {
        uint32_t n;
        std::memcpy(&n, v.data.data(), 4);
        std::snprintf(buf, sizeof buf, "dword:%08x", n);
        *out += buf;
    } else {
        if (v.type == REG_BINARY) {
            *out += "hex:";
        } else {
            std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
            *out += buf;
        }
        for (size_t i = 0; i < v.data.size(); i++) {
            std::snprintf(buf, sizeof buf, "%02x", v.data[i]);
            *out += buf;
            if (i + 1 == v.data.size()) break;
            out->push_back(',');
            if (out->size() - lineStart >= kWrapColumn) {
                *out += "\\\n  ";
                lineStart = out->size() - 2;
            }
        }
    }
    out->push_back('\n');
}

void AppendNode(std::string* out, const Store* s, const RegNode* node, std::string* path) {
    size_t pathLength = path->size();
    if (!path->empty()) path->push_back('\\');
    AppendText(path, node->name.data(), node->name.size(), false);
    if (!node->values.empty() || (node->children.empty() && node != s->user)) {
        *out += "\n[";
        *out += *path;
        *out += "]\n";
        for (const RegValue& v : node->values) AppendValue(out, v);
    }
    for (const auto& child : node->children) AppendNode(out, s, child.get(), path);
    path->resize(pathLength);
}

std::string FormatStore(const Store* s) {
    std::string out = std::string(kHeader) + "\n";
    std::string path;
    for (const auto& hive : s->top.children) AppendNode(&out, s, hive.get(), &path);
    return out;
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void MakeFolders(const std::string& folder) {
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        mkdir(folder.substr(0, slash).c_str(), 0700);
        if (slash == std::string::npos) return;
    }
}

void SyncFolder(const std::string& path) {
    int fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Copies a file to a new name; 1 when that name is taken, -1 on failure.
int CopyToNewFile(const std::string& from, const std::string& to) {
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) return -1;
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        int taken = errno == EEXIST;
        close(in);
        return taken ? 1 : -1;
    }
    char buf[65536];
    bool ok = true;
    for (;;) {
        ssize_t n = read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0 || !(ok = WriteAll(out, buf, size_t(n)))) break;
    }
    ok = fsync(out) == 0 && ok;
    ok = close(out) == 0 && ok;
    close(in);
    if (!ok) unlink(to.c_str());
    return ok ? 0 : -1;
}

// Keeps the file about to be replaced beside it under a name no earlier copy has, and notes that
// name in keptDamaged.
int KeepDamagedFile(const std::string& path) {
    // No file there, or something that is not one (a folder): nothing of the reader's to keep.
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? 0 : -1;
    if (!S_ISREG(st.st_mode)) return 0;
    LocalDateTime now;
    GetLocalDateTime(&now);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, ".damaged-%04d%02d%02d-%02d%02d%02d", now.year, now.month, now.day,
                  now.hour, now.minute, now.second);
    for (int n = 1; n <= 1000; n++) {
        std::string copy = path + stamp;
        if (n > 1) {
            copy += '-';
            copy += std::to_string(n);
        }
        // A hard link keeps the very bytes without copying them and never replaces a file.
        int r = link(path.c_str(), copy.c_str()) == 0 ? 0 : errno == EEXIST ? 1 : CopyToNewFile(path, copy);
        if (r == 0) keptDamaged = copy;
        if (r <= 0) return r;
    }
    return -1;
}

// Notes the system's reason for the failure that has just happened, unless one is noted already.
void NoteFailure(int err) {
    if (flushFailure.empty()) flushFailure = std::strerror(err ? err : EIO);
}

// Removes the temporary files that writers killed half-way left beside the file. A writer holds
// a lock on its temporary file until it is renamed, so a file that can be locked is nobody's.
void RemoveStaleTemporaries(const std::string& path) {
    std::string folder = FolderOf(path);
    size_t slash = path.rfind('/');
    std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp-";
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (dirent* e = readdir(dir)) {
        if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) != 0) continue;
        std::string stale = folder + "/" + e->d_name;
        int fd = open(stale.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) unlink(stale.c_str());
        close(fd);
    }
    closedir(dir);
}

int WriteFileAtomically(const std::string& path, const std::string& text) {
    // The rename below would replace a file its owner made read-only; it stays as it is instead, and
    // the save fails like any other. (The mode is looked at too: access() lets root write anything.)
    struct stat before;
    bool exists = stat(path.c_str(), &before) == 0;
    if (exists && S_ISREG(before.st_mode) &&
        (access(path.c_str(), W_OK) != 0 || (before.st_mode & 0222) == 0)) {
        NoteFailure(EACCES);
        return -1;
    }
    RemoveStaleTemporaries(path);
    std::string temp = path + ".tmp-XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        NoteFailure(errno);
        return -1;
    }
    flock(fd, LOCK_EX | LOCK_NB);
    if (exists) fchmod(fd, before.st_mode & 0777);
    bool ok = WriteAll(fd, text.data(), text.size()) || (NoteFailure(errno), false);
    ok = ok && (fsync(fd) == 0 || (NoteFailure(errno), false));
    ok = (close(fd) == 0 || (NoteFailure(errno), false)) && ok;
    if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
        NoteFailure(errno);
        unlink(temp.c_str());
        return -1;
    }
    SyncFolder(path);
    return 0;
}

// ---- Merging with what another process wrote since the file was read ----

const RegValue* FindConstValue(const RegNode* node, const std::u16string& folded) {
    if (!node) return nullptr;
    auto it = node->valueIndex.find(folded);
    return it == node->valueIndex.end() ? nullptr : &node->values[it->second];
}

const RegNode* FindConstChild(const RegNode* node, const std::u16string& folded) {
    if (!node) return nullptr;
    auto it = node->childIndex.find(folded);
    return it == node->childIndex.end() ? nullptr : it->second;
}

bool SameValue(const RegValue* a, const RegValue* b) {
    if (!a || !b) return a == b;
    return a->type == b->type && a->data == b->data;
}

// The words of a 0-ended array of 16-bit words, up to its 0 or its last whole word.
std::vector<uint16_t> Words(const RegValue* v) {
    std::vector<uint16_t> words;
    if (!v) return words;
    for (size_t i = 0; i + 1 < v->data.size(); i += 2) {
        uint16_t w;
        std::memcpy(&w, v->data.data() + i, 2);
        if (!w) break;
        words.push_back(w);
    }
    return words;
}

// The file's set less what this store removed since it read the file, plus what it added, in the
// file's order and then this store's, ended by a 0 word.
std::vector<uint8_t> MergedWordSet(const RegValue* base, const RegValue* ours, const RegValue* theirs) {
    std::vector<uint16_t> b = Words(base), o = Words(ours), t = Words(theirs), out;
    auto has = [](const std::vector<uint16_t>& v, uint16_t w) {
        return std::find(v.begin(), v.end(), w) != v.end();
    };
    for (uint16_t w : t)
        if (!(has(b, w) && !has(o, w)) && !has(out, w)) out.push_back(w);
    for (uint16_t w : o)
        if (!has(b, w) && !has(out, w)) out.push_back(w);
    out.push_back(0);
    std::vector<uint8_t> bytes(out.size() * 2);
    std::memcpy(bytes.data(), out.data(), bytes.size());
    return bytes;
}

const MergeRule* FindMergeRule(const std::u16string& path, const std::u16string& foldedName) {
    auto it = mergeRules.find(path + u"\\" + foldedName);
    return it == mergeRules.end() ? nullptr : &it->second;
}

void MergeValues(Store* s, RegNode* ours, const RegNode* base, const RegNode* theirs,
                 const std::u16string& path) {
    std::vector<std::u16string> names;
    std::unordered_map<std::u16string, bool> seen;
    for (const RegNode* n : {(const RegNode*)ours, base, theirs}) {
        if (!n) continue;
        for (const RegValue& v : n->values)
            if (seen.emplace(Folded(v.name), true).second) names.push_back(v.name);
    }
    // A group is this store's as a whole when it changed any of its values, else the file's.
    std::unordered_map<int, bool> groupChanged;
    for (const std::u16string& name : names) {
        std::u16string f = Folded(name);
        const MergeRule* rule = FindMergeRule(path, f);
        if (rule && rule->kind == kRegMergeGroup &&
            !SameValue(FindConstValue(base, f), FindConstValue(ours, f)))
            groupChanged[rule->group] = true;
    }
    for (const std::u16string& name : names) {
        std::u16string f = Folded(name);
        const RegValue* b = FindConstValue(base, f);
        const RegValue* o = FindConstValue(ours, f);
        const RegValue* t = FindConstValue(theirs, f);
        const MergeRule* rule = FindMergeRule(path, f);
        bool mine = !SameValue(b, o);
        if (rule && rule->kind == kRegMergeGroup) mine = groupChanged[rule->group];
        bool changed = false;
        if (mine && rule && rule->kind == kRegMergeWordSet && !SameValue(b, t)) {
            std::vector<uint8_t> merged = MergedWordSet(b, o, t);
            PutValue(s, ours, name, REG_BINARY, merged.data(), merged.size(), &changed);
        } else if (!mine && t) {
            PutValue(s, ours, name, t->type, t->data.data(), t->data.size(), &changed);
        } else if (!mine) {
            RemoveValue(s, ours, name);
        }
    }
}

// Brings into `ours` what the file now holds (`theirs`) wherever this store left a value as it read
// it (`base`); what this store changed stays, by the rules set with RegSetMergeRule.
void MergeNode(Store* s, RegNode* ours, const RegNode* base, const RegNode* theirs,
               const std::u16string& path) {
    MergeValues(s, ours, base, theirs, path);
    std::vector<std::u16string> children;
    std::unordered_map<std::u16string, bool> seen;
    for (const RegNode* n : {(const RegNode*)ours, theirs})
        for (const auto& child : n->children)
            if (seen.emplace(Folded(child->name), true).second) children.push_back(child->name);
    for (const std::u16string& name : children) {
        std::u16string f = Folded(name);
        const RegNode* t = theirs ? FindConstChild(theirs, f) : nullptr;
        RegNode* o = FindChild(ours, name);
        if (!o && t) o = AddChild(s, ours, t->name);
        if (!o) continue;
        std::u16string childPath = path.empty() ? f : path + u"\\" + f;
        static const RegNode kEmpty;
        MergeNode(s, o, FindConstChild(base, f), t ? t : &kEmpty, childPath);
    }
}

std::unique_ptr<Store> ParsedStore(const std::string& text) {
    auto s = std::make_unique<Store>();
    s->user = AddChild(s.get(), &s->top, kUserHive);
    ParseInto(s.get(), (const uint8_t*)text.data(), text.size());
    return s;
}

// When another process has rewritten the file since this store read it, merges its values in.
// A file that is gone or cannot be read whole is replaced by this store as it is.
void MergeWithFile(Store* s) {
    if (!s->fromFile || s->damaged) return;
    std::string now;
    bool damaged = false;
    if (!ReadFileBytes(s->path, &now, &damaged) || damaged || now == s->readText) return;
    std::unique_ptr<Store> theirs = ParsedStore(now);
    if (theirs->damaged) return;
    std::unique_ptr<Store> base = ParsedStore(s->readText);
    MergeNode(s, &s->top, &base->top, &theirs->top, u"");
}

// Holds the settings folder's lock from reading the file for a merge until it is replaced, so that
// two readers saving at once do not both merge with the same old file. -1 when it cannot be had.
int LockFolder(const std::string& path) {
    int fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    return fd;
}

}  // namespace

struct RegKey {
    RegNode* node;
    uint32_t generation;
    bool writable;
};

namespace {

RegNode* KeyNode(RegKey* key) {
    if (!key || !store || key->generation != storeGeneration) return nullptr;
    return key->node;
}

int OpenKey(const char16_t* path, bool create, RegKey** key) {
    if (!key) return kRegInvalid;
    *key = nullptr;
    std::vector<std::u16string> parts;
    if (!SplitKeyPath(path, &parts)) return kRegInvalid;
    Store* s = CurrentStore();
    RegNode* node = s->user;
    for (const std::u16string& part : parts) {
        RegNode* child = FindChild(node, part);
        if (!child) {
            if (!create) return kRegNotFound;
            child = AddChild(s, node, part);
            if (!child) return kRegNoMemory;
            s->dirty = true;
        }
        node = child;
    }
    *key = new RegKey{node, storeGeneration, create};
    openKeys++;
    return kRegOk;
}

}  // namespace

int RegOpenKey(const char16_t* path, RegKey** key) {
    return OpenKey(path, false, key);
}

int RegCreateKey(const char16_t* path, RegKey** key) {
    return OpenKey(path, true, key);
}

void RegCloseKey(RegKey* key) {
    if (!key) return;
    delete key;
    openKeys--;
}

int RegQueryValue(RegKey* key, const char16_t* name, uint32_t* type, uint8_t* data, uint32_t* size) {
    RegNode* node = KeyNode(key);
    std::u16string valueName;
    if (!node || !ValueName(name, &valueName)) return kRegInvalid;
    const RegValue* v = FindValue(node, valueName);
    if (!v) return kRegNotFound;
    if (type) *type = v->type;
    uint32_t n = uint32_t(v->data.size());
    if (!data) {
        if (size) *size = n;
        return kRegOk;
    }
    if (!size) return kRegInvalid;
    if (*size < n) {
        *size = n;
        return kRegMoreData;
    }
    if (n) std::memcpy(data, v->data.data(), n);
    *size = n;
    return kRegOk;
}

int RegSetValue(RegKey* key, const char16_t* name, uint32_t type, const uint8_t* data, uint32_t size) {
    RegNode* node = KeyNode(key);
    std::u16string valueName;
    if (!node || !ValueName(name, &valueName) || size > kRegMaxValueSize || (size && !data))
        return kRegInvalid;
    if (!key->writable) return kRegAccessDenied;
    bool changed = false;
    int r = PutValue(store, node, valueName, type, data, size, &changed);
    if (changed) store->dirty = true;
    return r;
}

int RegDeleteValue(RegKey* key, const char16_t* name) {
    RegNode* node = KeyNode(key);
    std::u16string valueName;
    if (!node || !ValueName(name, &valueName)) return kRegInvalid;
    if (!key->writable) return kRegAccessDenied;
    if (!RemoveValue(store, node, valueName)) return kRegNotFound;
    store->dirty = true;
    return kRegOk;
}

int RegFlush() {
    flushFailure.clear();
    keptDamaged.clear();
    if (!store || !store->dirty) return 0;
    const std::string& path = store->path;
    if (path.empty()) {
        flushFailure = "there is no home folder to keep it in";
        return -1;
    }
    MakeFolders(FolderOf(path));
    int lock = LockFolder(path);
    MergeWithFile(store);
    // No limit here: a file near the reading limit can grow a little when written back (wrapped
    // lists, escapes); read again, its end would be cut off as damage and kept beside, not lost.
    std::string text = FormatStore(store);
    int result = -1;
    if (store->damaged && KeepDamagedFile(path) != 0) {
        NoteFailure(errno);
        flushFailure = "the damaged file could not be kept aside (" + flushFailure + ")";
    } else if (WriteFileAtomically(path, text) == 0) {
        store->dirty = false;
        store->damaged = false;
        store->fromFile = true;
        store->readText = std::move(text);
        result = 0;
    }
    if (lock >= 0) close(lock);
    return result;
}

int RegKeepDamagedFile() {
    keptDamaged.clear();
    Store* s = CurrentStore();
    if (!s->damaged || !s->fromFile) return 1;
    flushFailure.clear();
    if (KeepDamagedFile(s->path) != 0 || keptDamaged.empty()) {
        NoteFailure(errno);
        return -1;
    }
    // Kept: the next save replaces the file without keeping it again.
    s->damaged = false;
    s->dirty = true;
    return 0;
}

void RegSetMergeRule(const char16_t* keyPath, const char16_t* const* names, int count, int kind) {
    static int groups;
    int group = ++groups;
    std::u16string path = Folded(std::u16string(kUserHive) + u"\\" + keyPath);
    for (int i = 0; i < count; i++) mergeRules[path + u"\\" + Folded(names[i])] = MergeRule{kind, group};
}

const char* RegFlushFailure() {
    return flushFailure.c_str();
}

const char* RegKeptDamagedFile() {
    return keptDamaged.c_str();
}

const char* RegStorePath() {
    static std::string path;
    const char* env = std::getenv("ORVENDAL_SETTINGS");
    if (env && *env) {
        path = env;
        return path.c_str();
    }
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the base-directory rules say.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') {
        path = config;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) {
            struct passwd* pw = getpwuid(getuid());
            home = pw ? pw->pw_dir : nullptr;
        }
        if (!home || !*home) {
            path.clear();
            return path.c_str();
        }
        path = std::string(home) + "/.config";
    }
    path += "/orvendal/settings.reg";
    return path.c_str();
}

void RegReloadStore() {
    delete store;
    store = nullptr;
    storeGeneration++;
}

int RegLoadStoreFromMemory(const uint8_t* data, size_t size) {
    RegReloadStore();
    store = NewStore();
    ParseInto(store, data, size);
    return store->damaged ? 1 : 0;
}

char* RegFormatStore(size_t* size) {
    std::string text = FormatStore(CurrentStore());
    char* out = (char*)AllocMemory(text.size() ? text.size() : 1);
    if (!out) return nullptr;
    std::memcpy(out, text.data(), text.size());
    if (size) *size = text.size();
    return out;
}

int RegOpenKeyCount() {
    return openKeys;
}
