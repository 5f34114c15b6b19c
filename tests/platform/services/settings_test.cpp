/*
 * Tests the shell's settings readers and writers against a store backed by a file in the fixture's
 * own folder. Each test writes through the shell functions or, with StoreValue, straight into the
 * store, and often calls SaveAndReread so that values are read back from the flushed file. The
 * tests pin down numbers as dwords with text fallback, text that always ends in a zero, byte
 * values of exact size, and a search string cut to its field.
 */
#include "shell/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/platform/services/settings_fixture.h"

namespace {

using SettingsTest = SettingsFileTest;

// The string's chars copied one per byte, including embedded zeros, to compare against raw stored
// binary values.
std::vector<uint8_t> Bytes(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

TEST_F(SettingsTest, NumbersAreFourByteDwordsAndFallBackToTheirDefaults) {
    // With no program key at all, the default comes back unchanged.
    EXPECT_EQ(ReadSettingNumber(u"Flags", int32_t(0xD1140040)), int32_t(0xD1140040)) << "no key at all";
    EXPECT_EQ(ReadNumber(kMakerKey, u"AllowSipInHebrewSearch", 1), 1);

    EXPECT_TRUE(WriteSettingNumber(u"Flags", int32_t(0x80000800)));
    EXPECT_TRUE(WriteSettingNumber(u"Lesson", -2));
    // The two writes created the program key, so this checks the other missing case: the key is
    // there but the value is not.
    EXPECT_EQ(ReadSettingNumber(u"FontSize", 0), 0) << "the key exists, the value does not";
    SaveAndReread();
    EXPECT_EQ(ReadSettingNumber(u"Flags", 0), int32_t(0x80000800));
    EXPECT_EQ(ReadSettingNumber(u"Lesson", 0), -2);
    uint32_t type;
    // Written numbers are stored as 4-byte REG_DWORD values, not as text.
    EXPECT_EQ(StoredValue(kProgramKey, u"Flags", &type).size(), 4u);
    EXPECT_EQ(type, REG_DWORD);
    // The maker's key is the program key's parent, whatever the case of its spelling.
    EXPECT_EQ(StoreValue(u"Software\\Kelvarin", u"FullScreen", REG_DWORD, {1, 0, 0, 0}), kRegOk);
    // Written straight into the store under a spelling different from kMakerKey, yet read back
    // through kMakerKey.
    EXPECT_EQ(ReadNumber(kMakerKey, u"FullScreen", 0), 1);
}

// Any stored type other than a 4-byte REG_DWORD is read as 16-bit text, each character adding its
// code less 48 to ten times the running value. Trace for "-1": '-' is 45, giving -3, then -3*10 +
// 1 = -29. For "99999999999", 99999999999 mod 2^32 = 1215752191.
TEST_F(SettingsTest, NumbersStoredAsAnythingElseAreReadAsDecimalText) {
    struct Case {
        uint32_t type;
        std::vector<uint8_t> data;
        int32_t expected;
    } cases[] = {
        {REG_SZ, TextBytes(u"12"), 12},
        {REG_SZ, TextBytes(u"-1"), -29},  // '-' counts as its code less 48, like any character
        {REG_SZ, TextBytes(u""), 0},
        {REG_SZ, TextBytes(u"12", false), 12},
        {REG_SZ, {'1', 0, '2', 0, '3'}, 12},  // the odd last byte is no character
        {REG_SZ, TextBytes(std::u16string{u'1', 0, u'9'}), 1},
        {REG_SZ, TextBytes(u"99999999999"), 1215752191},  // wraps around at 32 bits
        {REG_BINARY, TextBytes(u"34"), 34},
        {REG_DWORD, {1, 2}, 77},  // not a dword: the default
    };
    for (const Case& c : cases) {
        // Every case overwrites the same value, so a case cannot see what an earlier one left.
        ASSERT_EQ(StoreValue(kMakerKey, u"Switch", c.type, c.data), kRegOk);
        // The case's index in the array, found by pointer subtraction, so a failure names the
        // entry.
        EXPECT_EQ(ReadNumber(kMakerKey, u"Switch", 77), c.expected) << "case " << &c - cases;
    }
}

// Text comes back from ReadSettingText as a new buffer that the caller frees with std::free. It
// always ends in a zero, even when the stored bytes have no zero or an odd length.
TEST_F(SettingsTest, TextIsAlwaysTerminatedWhateverIsStored) {
    EXPECT_EQ(ReadSettingText(u"FontName"), nullptr);
    const std::u16string face(40, u'א');
    EXPECT_TRUE(WriteSettingText(u"FontName", face.c_str()));
    uint32_t type;
    // Written text is REG_SZ with its terminating 0: 41 16-bit units, 82 bytes.
    EXPECT_EQ(StoredValue(kProgramKey, u"FontName", &type), TextBytes(face));
    EXPECT_EQ(type, REG_SZ);
    SaveAndReread();
    char16_t* text = ReadSettingText(u"FontName");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text), face) << "40 characters are read whole; the shell cuts them to fit";
    std::free(text);

    struct Case {
        std::vector<uint8_t> data;
        std::u16string expected;
    } cases[] = {
        {TextBytes(u"Frank", false), u"Frank"},
        {{'a', 0, 'b'}, u"a"},
        {{'a'}, u""},
        {{}, u""},
        {{0xff, 0xff, 0xff, 0xff, 0xff}, u"\xffff\xffff"},
    };
    // In the cases below, an odd trailing byte is dropped ({'a',0,'b'} reads as "a", {'a'} as
    // empty) and five 0xff bytes give two 0xffff characters.
    for (const Case& c : cases) {
        ASSERT_EQ(StoreValue(kProgramKey, u"FontName", REG_SZ, c.data), kRegOk);
        text = ReadSettingText(u"FontName");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::u16string(text), c.expected) << "case " << &c - cases;
        std::free(text);
    }
}

// A byte value is returned as a new buffer with its stored size. A missing value gives nullptr, or
// the caller's fallback pointer with *size untouched (still 99).
TEST_F(SettingsTest, BytesKeepTheirExactSize) {
    uint8_t* fallback = (uint8_t*)"fallback";
    uint32_t size = 99;
    EXPECT_EQ(ReadSettingBytes(u"Bookmarks"), nullptr);
    EXPECT_EQ(ReadSettingBytesSized(u"Bookmarks", fallback, &size), fallback);
    EXPECT_EQ(size, 99u);

    const uint16_t bookmarks[] = {1001, 1053, 0};
    // Three 16-bit bookmarks, 6 bytes in all, stored exactly.
    EXPECT_TRUE(WriteSettingBytes(u"Bookmarks", bookmarks, sizeof bookmarks));
    EXPECT_TRUE(WriteSettingByteString(u"SearchString", (const uint8_t*)"\xe0\xe1"));
    SaveAndReread();
    uint8_t* data = ReadSettingBytesSized(u"Bookmarks", fallback, &size);
    ASSERT_NE(data, fallback);
    ASSERT_EQ(size, sizeof bookmarks);
    EXPECT_EQ(std::memcmp(data, bookmarks, size), 0);
    std::free(data);
    // A null size pointer is accepted and the data is still returned.
    data = ReadSettingBytesSized(u"Bookmarks", fallback, nullptr);
    EXPECT_NE(data, fallback) << "no size wanted";
    std::free(data);
    uint32_t type;
    // WriteSettingByteString stores the bytes up to and including their 0, here 3 bytes, as
    // REG_BINARY.
    EXPECT_EQ(StoredValue(kProgramKey, u"SearchString", &type), Bytes(std::string("\xe0\xe1\0", 3)));
    EXPECT_EQ(type, REG_BINARY);

    // An empty value is not a missing one: the read returns a real buffer, not the fallback, with
    // size 0.
    EXPECT_TRUE(WriteSettingBytes(u"Bookmarks", nullptr, 0));
    data = ReadSettingBytesSized(u"Bookmarks", fallback, &size);
    EXPECT_NE(data, fallback);
    EXPECT_EQ(size, 0u);
    std::free(data);
}

// ReadSearchString copies at most 33 bytes and a 0 into a 34-byte field, as with 50 'x' giving 33.
// It stops at the first stored 0 or at the end of the data. An empty result, whether from no
// value, no bytes or a leading 0, leaves the field's old contents.
TEST_F(SettingsTest, SearchStringIsCutToTheFieldAndEndsWithAZero) {
    struct Case {
        bool stored;
        std::string data;
        std::string expected;  // what the 34-byte field holds up to its first 0
    } cases[] = {
        {true, std::string(50, 'x'), std::string(33, 'x')},
        {true, std::string("\xe0\xe1\xe2\0", 4), "\xe0\xe1\xe2"},
        {true, "abcde", "abcde"},  // no 0 stored: stops at the end of the data
        {true, std::string("ab\0cd", 5), "ab"},
        {true, std::string("\0cd", 3), "kept"},  // an empty search string leaves the field alone
        {true, "", "kept"},
        {false, "", "kept"},
    };
    for (const Case& c : cases) {
        RegKey* key;
        ASSERT_EQ(RegCreateKey(kProgramKey, &key), kRegOk);
        // Removed first so that the unstored case does not read what the previous case stored.
        RegDeleteValue(key, u"SearchString");
        RegCloseKey(key);
        if (c.stored) {
            ASSERT_EQ(StoreValue(kProgramKey, u"SearchString", REG_BINARY, Bytes(c.data)), kRegOk);
        }
        // The field and a guard after it that nothing may touch.
        uint8_t field[34 + 6];
        // 0x55 fills the guard; "kept" and its 0 (5 bytes) stand for a field's earlier contents.
        std::memset(field, 0x55, sizeof field);
        std::memcpy(field, "kept", 5);
        ReadSearchString(u"SearchString", field, 34);
        EXPECT_EQ(std::string((const char*)field), c.expected) << "case " << &c - cases;
        EXPECT_EQ(std::string((const char*)field + 34, 6), std::string(6, '\x55')) << "case " << &c - cases;
    }
}

}  // namespace
