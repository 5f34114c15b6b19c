// The program's settings in the registry store: the typed readers and writers of the program's key
// "Software\Kelvarin\Orvendal" and the maker's key "software\Kelvarin". Each call opens the key, does
// its one read or write and closes it again. Loading the settings at start-up and saving them at
// exit (which values, which defaults) belong to the shell, not to this file.
#pragma once

#include <cstdint>

constexpr char16_t kProgramKey[] = u"Software\\Kelvarin\\Orvendal";
constexpr char16_t kMakerKey[] = u"software\\Kelvarin";

// A REG_DWORD of 4 bytes as stored. A value of any other type is read as 16-bit text, up to its 0
// or the end of its data, and converted digit by digit (value * 10 + character - '0', no sign, no
// check: "12" is 12, "-1" is -29). A missing key or value, or one that cannot be read, gives
// defaultValue.
int32_t ReadNumber(const char16_t* keyPath, const char16_t* valueName, int32_t defaultValue);
// ReadNumber on the program key.
int32_t ReadSettingNumber(const char16_t* valueName, int32_t defaultValue);
// Writes a REG_DWORD of 4 bytes to the program key, creating it when missing. Returns true when
// written.
bool WriteSettingNumber(const char16_t* valueName, int32_t number);

// The value as 16-bit text in a new buffer the caller releases with free(); always 0-terminated,
// whatever the stored data (an odd last byte is dropped). nullptr when the value is missing.
char16_t* ReadSettingText(const char16_t* valueName);
// Writes REG_SZ: the text and its 0, (length + 1) * 2 bytes.
bool WriteSettingText(const char16_t* valueName, const char16_t* text);
// Writes REG_BINARY: the 8-bit text and its 0, length + 1 bytes.
bool WriteSettingByteString(const char16_t* valueName, const uint8_t* text);
// The stored bytes in a new buffer of exactly their size (at least one byte is allocated) that the
// caller releases with free(); nullptr when the value is missing.
uint8_t* ReadSettingBytes(const char16_t* valueName);
// As ReadSettingBytes, also storing the size in *size (when size is not nullptr); returns fallback
// (and leaves *size alone) when the value is missing.
uint8_t* ReadSettingBytesSized(const char16_t* valueName, uint8_t* fallback, uint32_t* size);
// Writes REG_BINARY of the given length.
bool WriteSettingBytes(const char16_t* valueName, const void* bytes, uint32_t length);
// When the value is present and its first byte is not 0: copies its bytes up to a 0, the end of the
// stored data or capacity - 1 bytes, whichever comes first, and ends them with a 0. Otherwise
// leaves destination as it was.
void ReadSearchString(const char16_t* valueName, uint8_t* destination, int capacity);
