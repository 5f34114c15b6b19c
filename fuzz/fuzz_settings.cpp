// The settings-file reader on arbitrary bytes. Whatever it makes of them, the file it would write
// back must read again without damage and write back byte for byte the same, and the typed readers
// must stay within the values they read.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/services/registry.h"
#include "shell/settings.h"

namespace {

constexpr size_t kFileLimit = 4 * 1024 * 1024;

std::string Formatted() {
    size_t size = 0;
    char* text = RegFormatStore(&size);
    if (!text) std::abort();
    std::string s(text, size);
    std::free(text);
    return s;
}

void ReadLikeTheProgram() {
    std::free(ReadSettingText(u"FontName"));
    std::free(ReadSettingText(u""));
    uint8_t search[34];
    ReadSearchString(u"SearchString", search, sizeof search);
    uint32_t size;
    std::free(ReadSettingBytesSized(u"Bookmarks", nullptr, &size));
    ReadSettingNumber(u"Flags", 0);
    ReadNumber(kMakerKey, u"Israel", 0);
    if (RegOpenKeyCount() != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Nothing here may reach a real settings file.
    setenv("ORVENDAL_SETTINGS", "/nonexistent/orvendal-fuzz/settings.reg", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RegLoadStoreFromMemory(data, size);
    ReadLikeTheProgram();
    std::string first = Formatted();
    // Escapes can make a file written back longer than the reading limit; such a file is cut.
    if (first.size() <= kFileLimit) {
        if (RegLoadStoreFromMemory((const uint8_t*)first.data(), first.size()) != 0) std::abort();
        if (Formatted() != first) std::abort();
    }
    return 0;
}
