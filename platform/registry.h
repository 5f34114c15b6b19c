// The registry of the current user, kept in one human-readable settings file: keys with
// case-insensitive paths holding text, 32-bit number and byte values. This file owns the store's
// interface; the settings the program keeps in it are the shell's (shell/settings.h).
#pragma once

#include <cstdint>

constexpr uint32_t REG_SZ = 1;
constexpr uint32_t REG_BINARY = 3;
constexpr uint32_t REG_DWORD = 4;

constexpr int kRegOk = 0;
constexpr int kRegNotFound = -1;   // no such key or value
constexpr int kRegNoMemory = -2;
constexpr int kRegMoreData = -5;   // the caller's buffer is too small; *size holds what is needed

struct RegKey;

// Opens an existing key for reading. Returns kRegOk and *key, or kRegNotFound.
int RegOpenKey(const char16_t* path, RegKey** key);
// Opens a key for reading and writing, creating it and its parents when missing.
int RegCreateKey(const char16_t* path, RegKey** key);
void RegCloseKey(RegKey* key);
// With data nullptr: stores the value's type and size. Otherwise copies at most *size bytes;
// when the value is larger returns kRegMoreData with the needed size in *size.
int RegQueryValue(RegKey* key, const char16_t* name, uint32_t* type, uint8_t* data, uint32_t* size);
int RegSetValue(RegKey* key, const char16_t* name, uint32_t type, const uint8_t* data, uint32_t size);
int RegDeleteValue(RegKey* key, const char16_t* name);

// Writes the store's file when anything changed since it was read: a temporary file beside it,
// fsync, rename over the old one, fsync of the folder. Returns 0, or -1 when it could not be written.
// The store also flushes when the process exits normally.
int RegFlush();
// The settings file: $ORVENDAL_SETTINGS when set, else $XDG_CONFIG_HOME/orvendal/settings.reg
// (XDG_CONFIG_HOME defaulting to ~/.config).
const char* RegStorePath();
// Forgets what was read, so that the next call reads the file again (tests, a restarted program
// in the same process). Unsaved changes are dropped.
void RegReloadStore();
