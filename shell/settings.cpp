#include "shell/settings.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/services/registry.h"
#include "platform/services/system.h"
#include "shell/app_state.h"

namespace {

// A value's data in a new buffer followed by `extra` zero bytes (at least one byte in all), its
// type and its size. nullptr when the key or the value is missing or memory ran out.
uint8_t* ReadValue(const char16_t* keyPath, const char16_t* name, uint32_t extra, uint32_t* type,
                   uint32_t* size) {
    RegKey* key;
    if (RegOpenKey(keyPath, &key) != kRegOk) return nullptr;
    uint8_t* data = nullptr;
    uint32_t stored = 0;
    if (RegQueryValue(key, name, type, nullptr, &stored) == kRegOk) {
        size_t bytes = size_t(stored) + extra;
        data = (uint8_t*)CheckedAlloc(bytes ? bytes : 1);
        uint32_t got = stored;
        if (data && RegQueryValue(key, name, type, data, &got) == kRegOk) {
            std::memset(data + got, 0, extra);
            *size = got;
        } else {
            std::free(data);
            data = nullptr;
        }
    }
    RegCloseKey(key);
    return data;
}

bool WriteValue(const char16_t* name, uint32_t type, const void* data, uint32_t size) {
    RegKey* key;
    if (RegCreateKey(kProgramKey, &key) != kRegOk) return false;
    bool ok = RegSetValue(key, name, type, (const uint8_t*)data, size) == kRegOk;
    RegCloseKey(key);
    return ok;
}

}  // namespace

int32_t ReadNumber(const char16_t* keyPath, const char16_t* valueName, int32_t defaultValue) {
    uint32_t type = 0, size = 0;
    // Two zero bytes after the data end text that was stored without its 0.
    uint8_t* data = ReadValue(keyPath, valueName, 2, &type, &size);
    if (!data) return defaultValue;
    int32_t result = defaultValue;
    if (type == REG_DWORD) {
        if (size == 4) std::memcpy(&result, data, 4);
    } else {
        // Unsigned, so that long or odd text wraps around instead of overflowing.
        uint32_t value = 0;
        const char16_t* text = (const char16_t*)data;
        for (uint32_t i = 0; i < size / 2 && text[i]; i++) value = value * 10 + (uint32_t(text[i]) - 48);
        result = int32_t(value);
    }
    std::free(data);
    return result;
}

int32_t ReadSettingNumber(const char16_t* valueName, int32_t defaultValue) {
    return ReadNumber(kProgramKey, valueName, defaultValue);
}

bool WriteSettingNumber(const char16_t* valueName, int32_t number) {
    return WriteValue(valueName, REG_DWORD, &number, 4);
}

char16_t* ReadSettingText(const char16_t* valueName) {
    uint32_t type, size = 0;
    uint8_t* data = ReadValue(kProgramKey, valueName, 2, &type, &size);
    if (!data) return nullptr;
    // The 0 goes after the last whole character: text stored without one, or with an odd byte
    // at its end, still ends.
    char16_t* text = (char16_t*)data;
    text[size / 2] = 0;
    return text;
}

bool WriteSettingText(const char16_t* valueName, const char16_t* text) {
    if (!text) return false;
    size_t length = std::char_traits<char16_t>::length(text);
    if (length >= kRegMaxValueSize / 2) return false;
    return WriteValue(valueName, REG_SZ, text, uint32_t((length + 1) * 2));
}

bool WriteSettingByteString(const char16_t* valueName, const uint8_t* text) {
    if (!text) return false;
    size_t length = std::strlen((const char*)text);
    if (length >= kRegMaxValueSize) return false;
    return WriteValue(valueName, REG_BINARY, text, uint32_t(length + 1));
}

uint8_t* ReadSettingBytes(const char16_t* valueName) {
    return ReadSettingBytesSized(valueName, nullptr, nullptr);
}

uint8_t* ReadSettingBytesSized(const char16_t* valueName, uint8_t* fallback, uint32_t* size) {
    uint32_t type, stored = 0;
    uint8_t* data = ReadValue(kProgramKey, valueName, 0, &type, &stored);
    if (!data) return fallback;
    if (size) *size = stored;
    return data;
}

bool WriteSettingBytes(const char16_t* valueName, const void* bytes, uint32_t length) {
    return WriteValue(valueName, REG_BINARY, bytes, length);
}

void ReadSearchString(const char16_t* valueName, uint8_t* destination, int capacity) {
    // The sized read, so that the copy stops at the end of what is stored even without a 0.
    uint32_t size = 0;
    uint8_t* data = ReadSettingBytesSized(valueName, nullptr, &size);
    if (!data) return;
    if (size > 0 && data[0] != 0 && capacity > 0) {
        uint32_t n = 0;
        while (n + 1 < uint32_t(capacity) && n < size && data[n]) {
            destination[n] = data[n];
            n++;
        }
        destination[n] = 0;
    }
    std::free(data);
}
