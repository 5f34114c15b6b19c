/*
 * Tests for the settings store: values go in through StoreValue or the Reg calls, RegFlush writes
 * them to the settings file, and a reread or LoadText parses the text back so both the values and
 * the exact file text can be checked. The store is one piece of global state tied to the fixture's
 * `file` inside `dir`. RegReloadStore drops it, and the next call reads the file again, so tests
 * that rewrite the file behind the store call it. Other tests cover merging with a file another
 * reader rewrote, keeping damaged files beside the new one, error codes, and choosing the file's
 * path from the environment.
 */
#include "platform/services/registry.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <random>
#include <string>
#include <vector>

#include "platform/services/system.h"
#include "tests/platform/services/settings_fixture.h"

namespace {

// The key path most tests use, and kSection, the header line the saved file holds for that key
// under HKEY_CURRENT_USER; tests search saved text for it.
constexpr char16_t kKey[] = u"Software\\Kelvarin\\Orvendal";
constexpr char kSection[] = "[HKEY_CURRENT_USER\\Software\\Kelvarin\\Orvendal]\n";

using RegistryTest = SettingsFileTest;

// The four bytes of v in host byte order, the form REG_DWORD data is compared in; on a
// little-endian host Dword(12) is 0c,00,00,00.
std::vector<uint8_t> Dword(uint32_t v) {
    std::vector<uint8_t> b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}

// Parses text straight into the store and returns the loader's result, which the tests read as 0
// for a sound file and 1 for one with damage.
int LoadText(const std::string& text) {
    return RegLoadStoreFromMemory((const uint8_t*)text.data(), text.size());
}

// The text a save would write, copied from RegFormatStore's buffer of `size` bytes, which is then
// freed with std::free.
std::string FormattedStore() {
    size_t size = 0;
    char* text = RegFormatStore(&size);
    std::string s(text, size);
    std::free(text);
    return s;
}

// All cases are stored before a single save, so one file must carry them all. The lone surrogate,
// odd sizes, a missing terminator, type 7 and the empty name must come back byte for byte with
// their types.
TEST_F(RegistryTest, EveryKindOfValueSurvivesASaveAndIsReadable) {
    std::vector<uint8_t> ramp(300);
    for (size_t i = 0; i < ramp.size(); i++) ramp[i] = uint8_t(i * 7);
    // A high surrogate followed by 'x' and no low surrogate: not valid UTF-16, yet it must survive
    // the save unchanged.
    const char16_t loneSurrogate[] = {0xD800, u'x', 0};
    struct Case {
        const char16_t* name;
        uint32_t type;
        std::vector<uint8_t> data;
    } cases[] = {
        {u"Text", REG_SZ, TextBytes(u"שלום \"quoted\" back\\slash\ttab\n")},
        {u"Empty text", REG_SZ, TextBytes(u"")},
        {u"Outside the BMP", REG_SZ, TextBytes(u"\U0001F600")},
        {u"Lone surrogate", REG_SZ, TextBytes(loneSurrogate)},
        {u"Embedded zero", REG_SZ, TextBytes(std::u16string(u"a\0b", 3))},
        {u"Odd size", REG_SZ, {'a', 0, 'b'}},
        {u"No terminator", REG_SZ, TextBytes(u"ab", false)},
        {u"Number", REG_DWORD, Dword(0xD1140040)},
        {u"Short number", REG_DWORD, {1, 2, 3}},
        {u"Bytes", REG_BINARY, ramp},
        {u"No bytes", REG_BINARY, {}},
        {u"Other type", 7, TextBytes(u"a")},
        {u"", REG_SZ, TextBytes(u"the default value")},
        {u"name \"with\" \\ and עברית", REG_DWORD, Dword(5)},
    };
    for (const Case& c : cases) ASSERT_EQ(StoreValue(kKey, c.name, c.type, c.data), kRegOk);
    SaveAndReread();

    for (const Case& c : cases) {
        uint32_t type;
        // `&c - cases` is the case's index, so a failure names the case.
        EXPECT_EQ(StoredValue(kKey, c.name, &type), c.data) << "value " << &c - cases;
        EXPECT_EQ(type, c.type) << "value " << &c - cases;
    }
    std::string text = ReadWholeFile(file);
    // The file must open with the format line.
    EXPECT_EQ(text.rfind("Orvendal Settings 1\n", 0), 0u);
    for (const char* line : {kSection, "\"Text\"=\"שלום \\\"quoted\\\" back\\\\slash\\u0009tab\\u000a\"\n",
                             "\"Number\"=dword:d1140040\n", "\"No terminator\"=hex(1):61,00,62,00\n",
                             "\"No bytes\"=hex:\n", "@=\"the default value\"\n", "\"Bytes\"=hex:00,07,0e,"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // The store writes what it read back unchanged.
    EXPECT_EQ(FormattedStore(), text);
}

// Names match without regard to case. The second store overwrites the value, yet the file keeps
// "FontSize", the spelling first used, and "FONTSIZE" never appears.
TEST_F(RegistryTest, KeyAndValueNamesIgnoreCaseAndKeepTheirFirstSpelling) {
    ASSERT_EQ(StoreValue(kKey, u"FontSize", REG_DWORD, Dword(12)), kRegOk);
    ASSERT_EQ(StoreValue(u"SOFTWARE\\kelvarin\\ORVENDAL", u"FONTSIZE", REG_DWORD, Dword(14)), kRegOk);
    uint32_t type;
    EXPECT_EQ(StoredValue(u"software\\KELVARIN\\orvendal", u"fontsize", &type), Dword(14));
    SaveAndReread();
    std::string text = ReadWholeFile(file);
    // 14 is 0x0e, hence dword:0000000e right under the key's section line.
    EXPECT_NE(text.find(std::string(kSection) + "\"FontSize\"=dword:0000000e\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("FONTSIZE"), std::string::npos);

    // A file spelt in other cases is found by the program's spelling.
    LoadText("Orvendal Settings 1\n[hkey_current_user\\SOFTWARE\\kelvarin]\n\"israel\"=dword:00000001\n");
    // The reverse case: a file spelt in other cases is found through the program's own spelling.
    EXPECT_EQ(StoredValue(u"Software\\Kelvarin", u"Israel", &type), Dword(1));
}

// A rewrite must reproduce everything it does not change byte for byte: a parent key, an unknown
// type hex(b), an empty key and another hive.
TEST_F(RegistryTest, KeysAndValuesTheProgramDoesNotKnowSurviveASave) {
    const std::string before =
        "Orvendal Settings 1\n"
        "\n[HKEY_CURRENT_USER\\Software\\Kelvarin]\n\"Israel\"=dword:00000001\n"
        "\n[HKEY_CURRENT_USER\\Software\\Kelvarin\\Orvendal]\n"
        "\"FontSize\"=dword:0000000c\n\"Future\"=hex(b):01,02,03,04,05,06,07,08\n\"Note\"=\"kept\"\n"
        "\n[HKEY_CURRENT_USER\\Software\\Kelvarin\\Orvendal\\Empty key]\n"
        "\n[HKEY_LOCAL_MACHINE\\Other]\n\"X\"=dword:00000002\n";
    WriteWholeFile(file, before);
    ASSERT_EQ(StoreValue(kKey, u"FontSize", REG_DWORD, Dword(14)), kRegOk);
    ASSERT_EQ(RegFlush(), 0);
    std::string expected = before;
    // The one difference expected: 12 becomes 14, that is 0000000c becomes 0000000e.
    expected.replace(expected.find("0000000c"), 8, "0000000e");
    EXPECT_EQ(ReadWholeFile(file), expected);
}

TEST_F(RegistryTest, SavesOnlyWhenSomethingChangedAndLeavesNoTemporaryFile) {
    // Nothing has been read or changed yet, so a flush creates no file at all.
    EXPECT_EQ(RegFlush(), 0);
    EXPECT_TRUE(FolderEntries(dir).empty()) << "nothing read, nothing to write";

    // The comment would not survive a rewrite, so it shows whether the file was written.
    const std::string original =
        std::string("Orvendal Settings 1\n; mine\n") + kSection + "\"Lesson\"=dword:00000007\n";
    WriteWholeFile(file, original);
    // Storing the value the file already holds is no change, so the flush leaves the file alone
    // and "; mine" is still there.
    ASSERT_EQ(StoreValue(kKey, u"Lesson", REG_DWORD, Dword(7)), kRegOk);
    ASSERT_EQ(RegFlush(), 0);
    EXPECT_EQ(ReadWholeFile(file), original);

    // A real change rewrites the file: the comment is dropped, and only settings.reg is left with
    // no temporary beside it.
    ASSERT_EQ(StoreValue(kKey, u"Lesson", REG_DWORD, Dword(8)), kRegOk);
    ASSERT_EQ(RegFlush(), 0);
    EXPECT_EQ(ReadWholeFile(file).find("; mine"), std::string::npos);
    EXPECT_EQ(FolderEntries(dir), std::vector<std::string>{"settings.reg"});

    // A deleted value is gone from the file too.
    RegKey* key;
    ASSERT_EQ(RegCreateKey(kKey, &key), kRegOk);
    // The name matches without regard to case; a second delete finds nothing and returns
    // kRegNotFound.
    EXPECT_EQ(RegDeleteValue(key, u"lesson"), kRegOk);
    EXPECT_EQ(RegDeleteValue(key, u"lesson"), kRegNotFound);
    RegCloseKey(key);
    SaveAndReread();
    uint32_t type;
    StoredValue(kKey, u"Lesson", &type);
    // The tests read a type of 0 as no such value.
    EXPECT_EQ(type, 0u);
}

// 16-bit words followed by a zero word, as bytes in host order; on a little-endian host {3, 9}
// gives 03,00,09,00,00,00, the form the word-set rule merges.
std::vector<uint8_t> WordList(std::vector<uint16_t> words) {
    words.push_back(0);
    std::vector<uint8_t> b(words.size() * 2);
    std::memcpy(b.data(), words.data(), b.size());
    return b;
}

// The value as a number; 0xFFFFFFFF when it is missing or not REG_DWORD, and 0 for a REG_DWORD
// whose size is not 4.
uint32_t StoredNumber(const char16_t* keyPath, const char16_t* name) {
    uint32_t type, n = 0;
    std::vector<uint8_t> data = StoredValue(keyPath, name, &type);
    if (type == REG_DWORD && data.size() == 4) std::memcpy(&n, data.data(), 4);
    return type == REG_DWORD ? n : 0xFFFFFFFF;
}

// Two readers (one per display) share one file: the one that saves second must keep what the first
// saved wherever it did not change the value itself.
TEST_F(RegistryTest, AFileRewrittenSinceItWasReadIsMergedIntoNotOverwritten) {
    static const char16_t* const kFont[] = {u"Face", u"Size"};
    static const char16_t* const kPlace[] = {u"Lesson", u"Line"};
    static const char16_t* const kSet[] = {u"Marks"};
    // Face and Size form one group, and so do Lesson and Line. If any member of a group changed
    // here, the whole group is taken from this reader, otherwise all of it from the file. Marks
    // merge word by word.
    RegSetMergeRule(kKey, kFont, 2, kRegMergeGroup);
    RegSetMergeRule(kKey, kPlace, 2, kRegMergeGroup);
    RegSetMergeRule(kKey, kSet, 1, kRegMergeWordSet);
    // Builds a whole file: Israel in the parent key, then the given values and the Marks bytes
    // under kKey.
    auto fileWith = [](const std::string& values, const std::string& marks, const std::string& israel) {
        return std::string(
                   "Orvendal Settings 1\n[HKEY_CURRENT_USER\\Software\\Kelvarin]\n\"Israel\"=dword:") +
               israel + "\n" + kSection + values + "\"Marks\"=hex:" + marks + "\n";
    };
    // The common ground: the file as this reader first reads it, with marks {3, 5}.
    WriteWholeFile(file,
                   fileWith("\"Mine\"=dword:00000001\n\"Theirs\"=dword:00000002\n\"Face\"=dword:00000001\n"
                            "\"Size\"=dword:00000001\n\"Lesson\"=dword:00000001\n\"Line\"=dword:00000001\n"
                            "\"Dropped\"=dword:00000001\n",
                            "03,00,05,00,00,00", "00000000"));
    // This reader: changes Mine and the face (not the size), adds 9 and removes 5, drops a value.
    ASSERT_EQ(StoreValue(kKey, u"Mine", REG_DWORD, Dword(10)), kRegOk);
    ASSERT_EQ(StoreValue(kKey, u"Face", REG_DWORD, Dword(7)), kRegOk);
    ASSERT_EQ(StoreValue(kKey, u"Marks", REG_BINARY, WordList({3, 9})), kRegOk);
    // Storing the value as read leaves the place group unchanged here, so the other reader's
    // Lesson and Line win.
    ASSERT_EQ(StoreValue(kKey, u"Lesson", REG_DWORD, Dword(1)), kRegOk);  // as read: no change
    RegKey* key;
    ASSERT_EQ(RegCreateKey(kKey, &key), kRegOk);
    // A deletion counts as a change, so Dropped stays deleted though the other reader wrote it
    // again as 0x25.
    ASSERT_EQ(RegDeleteValue(key, u"Dropped"), kRegOk);
    RegCloseKey(key);
    // The other reader saved meanwhile: every value changed, one added, bookmark 4 added.
    WriteWholeFile(file,
                   fileWith("\"Mine\"=dword:00000011\n\"Theirs\"=dword:00000020\n\"Face\"=dword:00000021\n"
                            "\"Size\"=dword:00000022\n\"Lesson\"=dword:00000023\n\"Line\"=dword:00000024\n"
                            "\"Dropped\"=dword:00000025\n\"Added\"=dword:00000026\n",
                            "03,00,05,00,04,00,00,00", "00000001"));
    // The file now differs from the one read, so this save must merge with it rather than
    // overwrite it.
    SaveAndReread();
    struct Expect {
        const char16_t* name;
        uint32_t value;
    } numbers[] = {
        {u"Mine", 10},                         // changed here: this reader's
        {u"Theirs", 0x20},                     // left alone here: the file's
        {u"Face", 7},                          // the font group changed here: all of it this reader's
        {u"Size", 1},      {u"Lesson", 0x23},  // the place group unchanged here: all of it the file's
        {u"Line", 0x24},   {u"Added", 0x26},  {u"Dropped", 0xFFFFFFFF},  // removed here: stays removed
    };
    for (size_t i = 0; i < std::size(numbers); i++)
        EXPECT_EQ(StoredNumber(kKey, numbers[i].name), numbers[i].value) << "case " << i;
    EXPECT_EQ(StoredNumber(u"Software\\Kelvarin", u"Israel"), 1u) << "a key this reader only reads";
    uint32_t type;
    // Read {3,5}, here {3,9} (9 added, 5 removed), file {3,5,4} (4 added): applying both sides'
    // changes to the common ground gives {3,4,9}.
    EXPECT_EQ(StoredValue(kKey, u"Marks", &type), WordList({3, 4, 9}));
}

// Without common ground, or against a file that cannot be read, the store is written as it is.
TEST_F(RegistryTest, AMergeNeedsAFileReadWholeOnBothSides) {
    static const char16_t* const kSet[] = {u"Marks"};
    RegSetMergeRule(kKey, kSet, 1, kRegMergeWordSet);
    // Both readers started without a file: the second adds to what the first wrote.
    ASSERT_EQ(StoreValue(kKey, u"Marks", REG_BINARY, WordList({2})), kRegOk);
    WriteWholeFile(file, std::string("Orvendal Settings 1\n") + kSection +
                             "\"Marks\"=hex:07,00,00,00\n\"Other\"=dword:00000005\n");
    SaveAndReread();
    uint32_t type;
    // Even without common ground the word sets are joined, the file's 7 ahead of this reader's 2.
    // Other, which only the file has, is kept.
    EXPECT_EQ(StoredValue(kKey, u"Marks", &type), WordList({7, 2}));
    EXPECT_EQ(StoredNumber(kKey, u"Other"), 5u);
    // A file damaged since it was read is not merged with: this store replaces it.
    ASSERT_EQ(StoreValue(kKey, u"Other", REG_DWORD, Dword(6)), kRegOk);
    // The "garbage" line makes the file damaged, so it is not merged: this store's Other 6 is
    // written and the file's Extra is lost.
    WriteWholeFile(file,
                   std::string("Orvendal Settings 1\n") + kSection + "garbage\n\"Extra\"=dword:00000001\n");
    SaveAndReread();
    EXPECT_EQ(StoredNumber(kKey, u"Other"), 6u);
    EXPECT_EQ(StoredNumber(kKey, u"Extra"), 0xFFFFFFFF);
}

TEST_F(RegistryTest, SaveCreatesMissingFoldersAndWritesThroughASymbolicLink) {
    std::string nested = dir + "/a/b/settings.reg";
    // ORVENDAL_SETTINGS names the file; the save must create the missing folders a and b.
    setenv("ORVENDAL_SETTINGS", nested.c_str(), 1);
    RegReloadStore();
    ASSERT_EQ(StoreValue(kKey, u"Lesson", REG_DWORD, Dword(3)), kRegOk);
    ASSERT_EQ(RegFlush(), 0);
    EXPECT_NE(ReadWholeFile(nested).find("\"Lesson\"=dword:00000003"), std::string::npos);

    std::string link = dir + "/link.reg";
    // After saving through a symbolic link, the link must still be a link and the file it points
    // at must hold the new value.
    ASSERT_EQ(symlink(nested.c_str(), link.c_str()), 0);
    setenv("ORVENDAL_SETTINGS", link.c_str(), 1);
    RegReloadStore();
    ASSERT_EQ(StoreValue(kKey, u"Lesson", REG_DWORD, Dword(4)), kRegOk);
    ASSERT_EQ(RegFlush(), 0);
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_NE(ReadWholeFile(nested).find("\"Lesson\"=dword:00000004"), std::string::npos);
}

TEST_F(RegistryTest, RandomBytesReadAsNothingAndAreKeptBesideBeforeBeingReplaced) {
    std::mt19937 random(2);
    std::string noise(4096, '\0');
    for (char& c : noise) c = char(random());
    WriteWholeFile(file, noise);
    // The fake clock fixes the time stamp in the name the damaged copy gets.
    LocalDateTime moment = {2024, 1, 2, 3, 4, 5, 2};
    SetFakeClock(&moment);

    RegKey* key;
    // Random bytes hold no key.
    EXPECT_EQ(RegOpenKey(kKey, &key), kRegNotFound);
    ASSERT_EQ(RegFlush(), 0);
    // With nothing changed, the flush does not touch the damaged file.
    EXPECT_EQ(ReadWholeFile(file), noise) << "read alone, the damaged file stays as it was";

    ASSERT_EQ(StoreValue(kKey, u"Lesson", REG_DWORD, Dword(9)), kRegOk);
    ASSERT_EQ(RegFlush(), 0);
    // The first real save keeps the damaged file beside, named after the clock, and writes a new
    // file that parses.
    EXPECT_EQ(ReadWholeFile(file + ".damaged-20240102-030405"), noise);
    std::string saved = ReadWholeFile(file);
    EXPECT_EQ(RegLoadStoreFromMemory((const uint8_t*)saved.data(), saved.size()), 0);

    // A second damaged file in the same second does not replace the first copy.
    WriteWholeFile(file, noise.substr(100));
    RegReloadStore();
    ASSERT_EQ(StoreValue(kKey, u"Lesson", REG_DWORD, Dword(10)), kRegOk);
    ASSERT_EQ(RegFlush(), 0);
    // Clears the fake clock again.
    SetFakeClock(nullptr);
    EXPECT_EQ(ReadWholeFile(file + ".damaged-20240102-030405"), noise);
    EXPECT_EQ(ReadWholeFile(file + ".damaged-20240102-030405-2"), noise.substr(100));
    EXPECT_EQ(FolderEntries(dir).size(), 3u);
    RegReloadStore();
    uint32_t type;
    EXPECT_EQ(StoredValue(kKey, u"Lesson", &type), Dword(10));
}

// Lines that parse are kept and the rest are skipped. Broken has no hex digits, Unterminated has
// no closing quote, and Orphan sits under a deletion section. The backslash continues Hex onto the
// next line, giving 1,2,3. A second header for the same key adds to it, and a CRLF ending is
// accepted.
TEST_F(RegistryTest, APartlyDamagedFileKeepsItsGoodValues) {
    const std::string text = std::string("Orvendal Settings 1\n") + kSection +
                             "\"FontSize\"=dword:0000000c\n"
                             "\"Broken\"=dword:xyz\n"
                             "garbage\n"
                             "\"Lesson\"=dword:00000007\n"
                             "\"Unterminated\"=\"abc\n"
                             "\"Hex\"=hex:01,02,\\\n  03\n"
                             "[-HKEY_CURRENT_USER\\Deleted]\n"
                             "\"Orphan\"=dword:00000001\n" +
                             kSection + "\"FontAsciiBase\"=dword:000005d0\r\n";
    WriteWholeFile(file, text);
    uint32_t type;
    EXPECT_EQ(StoredValue(kKey, u"FontSize", &type), Dword(12));
    EXPECT_EQ(StoredValue(kKey, u"Lesson", &type), Dword(7));
    EXPECT_EQ(StoredValue(kKey, u"Hex", &type), (std::vector<uint8_t>{1, 2, 3}));
    // 0x5d0 is 1488.
    EXPECT_EQ(StoredValue(kKey, u"FontAsciiBase", &type), Dword(1488));
    for (const char16_t* name : {u"Broken", u"Unterminated", u"Orphan"}) {
        StoredValue(kKey, name, &type);
        EXPECT_EQ(type, 0u);
    }
    ASSERT_EQ(StoreValue(kKey, u"Lesson", REG_DWORD, Dword(8)), kRegOk);
    ASSERT_EQ(RegFlush(), 0);
    // Damage means the save keeps the old file beside the new one, so there are 2 entries.
    EXPECT_EQ(FolderEntries(dir).size(), 2u) << "the damaged file is kept beside";
}

// One value line in an otherwise sound file: read as the given value, or left out as damage.
TEST(RegistryLines, EachLineIsReadExactlyOrLeftOut) {
    struct Case {
        const char* line;
        uint32_t type;  // 0: the line is left out
        std::vector<uint8_t> data;
    } cases[] = {
        {"\"V\"=dword:0000000c", REG_DWORD, Dword(12)},
        {"\"V\"=dword:C", REG_DWORD, Dword(12)},
        {"\"V\" = dword:1", REG_DWORD, Dword(1)},
        {"\"V\"=dword:", 0, {}},
        {"\"V\"=dword:123456789", 0, {}},
        {"\"V\"=dword:0000000g", 0, {}},
        {"\"V\"=hex:", REG_BINARY, {}},
        {"\"V\"=hex:1,ff", REG_BINARY, {1, 255}},
        {"\"V\"=hex:01,", 0, {}},
        {"\"V\"=hex:001", 0, {}},
        {"\"V\"=hex(7):41,00", 7, {0x41, 0}},
        {"\"V\"=hex(ffffffff):", 0xffffffff, {}},
        {"\"V\"=hex(x):00", 0, {}},
        {"\"V\"=\"a\\\"b\\\\c\"", REG_SZ, TextBytes(u"a\"b\\c")},
        {"\"V\"=\"\\u05d0\xd7\x91\"", REG_SZ, TextBytes(u"אב")},
        {"\"V\"=\"\\u05d\"", 0, {}},
        {"\"V\"=\"\\n\"", 0, {}},
        {"\"V\"=\"abc", 0, {}},
        {"\"V\"=\"abc\" more", 0, {}},
        {"\"V\"=\"\xC0\x80\"", 0, {}},      // overlong
        {"\"V\"=\"\xED\xA0\x80\"", 0, {}},  // an encoded surrogate
        {"\"V\"=\"\xFF\"", 0, {}},
        {"\"V\"=-", 0, {}},
        {"V=dword:1", 0, {}},
    };
    for (const Case& c : cases) {
        std::string text = std::string("Orvendal Settings 1\n") + kSection + c.line + "\n";
        // Each line is loaded alone into a fresh file; a line left out makes the load report 1,
        // and StoredValue then finds no type and no data.
        EXPECT_EQ(LoadText(text), c.type ? 0 : 1) << c.line;
        uint32_t type;
        std::vector<uint8_t> data = StoredValue(kKey, u"V", &type);
        EXPECT_EQ(type, c.type) << c.line;
        EXPECT_EQ(data, c.data) << c.line;
    }
    // Only the format line with version 1 is accepted.
    EXPECT_EQ(LoadText(std::string("Orvendal Settings 2\n") + kSection), 1) << "another format is damage";
    // A UTF-8 byte order mark, blank lines and ';' comments are all allowed.
    EXPECT_EQ(LoadText(std::string("\xEF\xBB\xBFOrvendal Settings 1\n\n; note\n") + kSection), 0);
    EXPECT_EQ(LoadText("Orvendal Settings 1\n[-HKEY_CURRENT_USER\\Software]\n"), 1)
        << "deleting keys is no part of it";
    // Empty text loads as a sound, empty store.
    EXPECT_EQ(LoadText(""), 0);
    // Rereads the store from the file so the last LoadText does not carry over.
    RegReloadStore();
}

TEST_F(RegistryTest, HostileSizesAreCutOffAsDamage) {
    // n bytes of ab, comma-separated: hexList(3) is "ab,ab,ab".
    auto hexList = [](size_t n) {
        std::string s;
        for (size_t i = 0; i < n; i++) s += i ? ",ab" : "ab";
        return s;
    };
    std::string head = std::string("Orvendal Settings 1\n") + kSection;
    uint32_t type;
    // Exactly kRegMaxValueSize bytes are accepted; one more is damage, and the value is left out
    // entirely rather than cut short.
    EXPECT_EQ(LoadText(head + "\"V\"=hex:" + hexList(kRegMaxValueSize) + "\n"), 0);
    EXPECT_EQ(StoredValue(kKey, u"V", &type).size(), kRegMaxValueSize);
    EXPECT_EQ(LoadText(head + "\"V\"=hex:" + hexList(kRegMaxValueSize + 1) + "\n"), 1);
    EXPECT_EQ(StoredValue(kKey, u"V", &type).size(), 0u);
    // kRegMaxValueSize/2 characters take kRegMaxValueSize+2 bytes as UTF-16 with the terminator,
    // which is over the limit.
    EXPECT_EQ(LoadText(head + "\"V\"=\"" + std::string(kRegMaxValueSize / 2, 'x') + "\"\n"), 1);

    // A file over 4 MiB: what comes before the limit is read; the line across it is not read as a
    // shorter value.
    const size_t limit = 4 * 1024 * 1024;
    std::string big = head + "\"First\"=dword:00000001\n";
    const std::string filler = hexList(20000);
    // Lines of 20000 hex bytes (59999 characters) fill the file until it comes within 1500 bytes
    // of the limit. Near the end small dword lines take over so that no filler line crosses the
    // limit.
    for (int i = 0; big.size() < limit - 1500; i++) {
        bool small = big.size() + filler.size() + 20 > limit - 1500;
        big += "\"F" + std::to_string(i) + "\"=" + (small ? "dword:00000001" : "hex:" + filler) + "\n";
    }
    // About 3000 characters, so this line starts below 4 MiB and ends above it.
    big += "\"Across\"=hex:" + hexList(1000) + "\n";
    ASSERT_GT(big.size(), limit);
    WriteWholeFile(file, big);
    RegReloadStore();
    EXPECT_EQ(StoredValue(kKey, u"First", &type), Dword(1));
    StoredValue(kKey, u"Across", &type);
    // The line across the limit is not read as a shorter value.
    EXPECT_EQ(type, 0u);
    ASSERT_EQ(StoreValue(kKey, u"First", REG_DWORD, Dword(2)), kRegOk);
    ASSERT_EQ(RegFlush(), 0);
    // A file over the limit counts as damage, so its copy is kept beside.
    EXPECT_EQ(FolderEntries(dir).size(), 2u) << "the oversized file is kept beside";
}

TEST_F(RegistryTest, AFileThatCannotBeReplacedIsLeftAlone) {
    // A folder stands where the file should be, so the replacement fails with -1, and the folder
    // stays with no temporary file beside it.
    ASSERT_EQ(mkdir(file.c_str(), 0700), 0);
    ASSERT_EQ(StoreValue(kKey, u"Lesson", REG_DWORD, Dword(3)), kRegOk);
    EXPECT_EQ(RegFlush(), -1);
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(FolderEntries(dir), std::vector<std::string>{"settings.reg"});
}

// A read-only file and a disk that takes no more (the write limit stands in for a full disk) fail
// the save with the system's reason and leave the file as it was, with no temporary file beside it.
TEST_F(RegistryTest, AReadOnlyFileOrAFullDiskLeavesTheFileAsItWas) {
    const std::string old = "Orvendal Settings 1\n\n" + std::string(kSection) + "\"Lesson\"=dword:00000002\n";
    struct Case {
        const char* what;
        mode_t mode;
        rlim_t sizeLimit;
        const char* reason;
    } cases[] = {
        {"read-only", 0444, RLIM_INFINITY, "Permission denied"},
        {"full disk", 0600, 16, "File too large"},
    };
    for (const Case& c : cases) {
        WriteWholeFile(file, old);
        ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
        RegReloadStore();
        ASSERT_EQ(StoreValue(kKey, u"Lesson", REG_DWORD, Dword(7)), kRegOk);
        struct rlimit saved;
        getrlimit(RLIMIT_FSIZE, &saved);
        struct rlimit limit = saved;
        limit.rlim_cur = c.sizeLimit;
        // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with EFBIG instead of killing the
        // test; 16 bytes is less than any settings text.
        void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &limit);
        int flushed = RegFlush();
        // The limit and the handler are restored right after the flush, before any assertion can
        // return.
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, previous);
        EXPECT_EQ(flushed, -1) << c.what;
        // The failure is reported as the system's error text.
        ASSERT_NE(RegFlushFailure(), nullptr) << c.what;
        EXPECT_STREQ(RegFlushFailure(), c.reason) << c.what;
        EXPECT_EQ(ReadWholeFile(file), old) << c.what;
        EXPECT_EQ(FolderEntries(dir), std::vector<std::string>{"settings.reg"}) << c.what;
        // Makes the file writable again for the next case and for the fixture.
        chmod(file.c_str(), 0600);
    }
}

TEST_F(RegistryTest, CallsReportTheirErrors) {
    RegKey* key = nullptr;
    EXPECT_EQ(RegOpenKey(kKey, &key), kRegNotFound);
    // A failed open does not hand out a key.
    EXPECT_EQ(key, nullptr);
    std::u16string longName(256, u'k');
    // Invalid paths: an empty part, a leading or trailing backslash, a control character, and a
    // 256-character name.
    for (const char16_t* path : {u"a\\\\b", u"\\a", u"a\\", u"a\tb", longName.c_str()}) {
        EXPECT_EQ(RegOpenKey(path, &key), kRegInvalid);
        EXPECT_EQ(RegCreateKey(path, &key), kRegInvalid);
    }

    ASSERT_EQ(StoreValue(kKey, u"Data", REG_BINARY, {1, 2, 3, 4, 5}), kRegOk);
    ASSERT_EQ(RegOpenKey(kKey, &key), kRegOk);
    uint8_t buf[8];
    uint32_t type = 0, size = 2;
    // The buffer of 2 is too small for 5 bytes, so the call returns kRegMoreData and sets size to
    // the 5 needed.
    EXPECT_EQ(RegQueryValue(key, u"Data", &type, buf, &size), kRegMoreData);
    EXPECT_EQ(size, 5u);
    size = sizeof buf;
    EXPECT_EQ(RegQueryValue(key, u"Data", &type, buf, &size), kRegOk);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(RegQueryValue(key, u"Missing", &type, nullptr, &size), kRegNotFound);
    // A key from RegOpenKey only reads, so setting or deleting is refused; RegCreateKey gives a
    // key that writes.
    EXPECT_EQ(RegSetValue(key, u"Data", REG_BINARY, buf, 1), kRegAccessDenied);
    EXPECT_EQ(RegDeleteValue(key, u"Data"), kRegAccessDenied);
    RegCloseKey(key);

    ASSERT_EQ(RegCreateKey(kKey, &key), kRegOk);
    std::vector<uint8_t> tooBig(kRegMaxValueSize + 1);
    // A value over kRegMaxValueSize is refused as kRegInvalid.
    EXPECT_EQ(RegSetValue(key, u"Big", REG_BINARY, tooBig.data(), uint32_t(tooBig.size())), kRegInvalid);
    RegReloadStore();
    // A reload makes every key opened before it invalid.
    EXPECT_EQ(RegQueryValue(key, u"Data", &type, nullptr, &size), kRegInvalid)
        << "a key from before the reload";
    RegCloseKey(key);
}

TEST(RegistryPath, FollowsTheEnvironment) {
    struct Case {
        const char* settings;
        const char* config;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/x/s.reg", "/cfg", "/home/u", "/x/s.reg"},
        {nullptr, "/cfg", "/home/u", "/cfg/orvendal/settings.reg"},
        {"", "/cfg", "/home/u", "/cfg/orvendal/settings.reg"},
        {nullptr, "relative", "/home/u", "/home/u/.config/orvendal/settings.reg"},
        {nullptr, nullptr, "/home/u", "/home/u/.config/orvendal/settings.reg"},
    };
    // HOME and XDG_CONFIG_HOME are saved so the loop's changes can be undone at the end.
    std::string home = getenv("HOME") ? getenv("HOME") : "";
    const char* config = getenv("XDG_CONFIG_HOME");
    std::string savedConfig = config ? config : "";
    for (const Case& c : cases) {
        c.settings ? setenv("ORVENDAL_SETTINGS", c.settings, 1) : unsetenv("ORVENDAL_SETTINGS");
        c.config ? setenv("XDG_CONFIG_HOME", c.config, 1) : unsetenv("XDG_CONFIG_HOME");
        setenv("HOME", c.home, 1);
        EXPECT_STREQ(RegStorePath(), c.expected);
    }
    unsetenv("ORVENDAL_SETTINGS");
    // Restores the environment, unsetting XDG_CONFIG_HOME if it was not set before.
    config ? setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", home.c_str(), 1);
}

}  // namespace
