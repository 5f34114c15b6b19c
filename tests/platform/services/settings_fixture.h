// A fixture for tests of the registry store and the settings: each test gets a folder of its own and
// a settings file in it through ORVENDAL_SETTINGS, and leaves no key open behind it.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/services/registry.h"

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::vector<std::string> FolderEntries(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline void RemoveTree(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        for (const std::string& name : FolderEntries(path)) RemoveTree(path + "/" + name);
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

// The stored bytes of a value: its type in *type, an empty vector with *type 0 when it is missing.
inline std::vector<uint8_t> StoredValue(const char16_t* keyPath, const char16_t* name, uint32_t* type) {
    *type = 0;
    RegKey* key;
    if (RegOpenKey(keyPath, &key) != kRegOk) return {};
    uint32_t size = 0;
    std::vector<uint8_t> data;
    if (RegQueryValue(key, name, type, nullptr, &size) == kRegOk) {
        data.resize(size);
        if (RegQueryValue(key, name, type, data.data(), &size) != kRegOk) *type = 0;
    }
    RegCloseKey(key);
    return data;
}

inline int StoreValue(const char16_t* keyPath, const char16_t* name, uint32_t type,
                      const std::vector<uint8_t>& data) {
    RegKey* key;
    int r = RegCreateKey(keyPath, &key);
    if (r != kRegOk) return r;
    r = RegSetValue(key, name, type, data.data(), uint32_t(data.size()));
    RegCloseKey(key);
    return r;
}

// The bytes of 16-bit text as the store holds them, with the terminating 0 when terminated is set.
inline std::vector<uint8_t> TextBytes(std::u16string text, bool terminated = true) {
    if (terminated) text.push_back(0);
    std::vector<uint8_t> bytes(text.size() * 2);
    std::memcpy(bytes.data(), text.data(), bytes.size());
    return bytes;
}

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/orv-settings-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        file = dir + "/settings.reg";
        setenv("ORVENDAL_SETTINGS", file.c_str(), 1);
        RegReloadStore();
    }
    void TearDown() override {
        EXPECT_EQ(RegOpenKeyCount(), 0) << "a key was left open";
        RegReloadStore();
        unsetenv("ORVENDAL_SETTINGS");
        RemoveTree(dir);
    }
    // Saves, then forgets the store so that the next call reads the file again.
    void SaveAndReread() {
        ASSERT_EQ(RegFlush(), 0);
        RegReloadStore();
    }
    std::string dir, file;
};
