// The shared xkbcommon keyboard against the system's keyboard data: VK codes, modifiers, typed text,
// layouts that are not Latin, the keypad, repeats (the server's and its own) and compose.
#include "platform/native/keyboard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <vector>

#include "platform/window/window.h"

namespace {

// xkb keycodes (evdev + 8) of a PC keyboard.
constexpr uint32_t kKeyF = 33 + 8, kKeyQuote = 40 + 8, kKeyE = 18 + 8, kKeyKp8 = 72 + 8,
                   kKeyLeftCtrl = 29 + 8, kKeyEsc = 1 + 8;
// Real modifier bits as X and xkbcommon number them.
constexpr uint32_t kShiftMask = 1 << 0, kControlMask = 1 << 2, kMod2NumLock = 1 << 4;

struct KeyboardTest : testing::Test {
    NativeKeyboard* kb = CreateNativeKeyboard();
    void TearDown() override { DestroyNativeKeyboard(kb); }

    std::vector<BackendEvent> Key(uint32_t keycode, int down, uint32_t timeMs = 0) {
        BackendEvent out[kNativeKeyEventsMax];
        int n = NativeKeyboardKey(kb, keycode, down, timeMs, out);
        return std::vector<BackendEvent>(out, out + n);
    }
};

TEST_F(KeyboardTest, KeysMakeTheirVkModsAndText) {
    struct Case {
        const char* layout;
        uint32_t keycode, depressed, locked, group;
        int32_t vk;
        uint32_t mods;
        char32_t text;  // 0: no text event
    } cases[] = {
        {"us", kKeyF, 0, 0, 0, 'F', 0, U'f'},
        {"us", kKeyF, kShiftMask, 0, 0, 'F', kModShift, U'F'},
        {"us", kKeyF, kControlMask, 0, 0, 'F', kModCtrl, 0},  // Ctrl+F types nothing
        {"il", kKeyF, 0, 0, 0, 'F', 0, U'\u05DB'},            // Hebrew kaf, still F by position
        {"il", kKeyF, kControlMask, 0, 0, 'F', kModCtrl, 0},
        {"us,il", kKeyF, 0, 0, 1, 'F', 0, U'\u05DB'},  // the second group
        {"us,il", kKeyF, 0, 0, 0, 'F', 0, U'f'},
        {"us", kKeyKp8, 0, 0, 0, VK_UP, 0, 0},              // keypad without Num Lock
        {"us", kKeyKp8, 0, kMod2NumLock, 0, '8', 0, U'8'},  // and with it
        {"us", kKeyEsc, 0, 0, 0, VK_ESCAPE, 0, 0},          // no control character as text
        {"us", kKeyLeftCtrl, 0, 0, 0, VK_CONTROL, kModCtrl, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.layout << " key " << c.keycode << " group " << c.group);
        ASSERT_EQ(SetNativeKeymapNames(kb, c.layout, nullptr, nullptr), 0);
        SetNativeModifiers(kb, c.depressed, 0, c.locked, c.group);
        std::vector<BackendEvent> evs = Key(c.keycode, 1, 7);
        ASSERT_EQ(evs.size(), c.text ? 2u : 1u);
        EXPECT_EQ(evs[0].type, kEventKeyDown);
        EXPECT_EQ(evs[0].vk, c.vk);
        EXPECT_EQ(evs[0].mods, c.mods);
        EXPECT_EQ(evs[0].timeMs, 7u);
        if (c.text) {
            EXPECT_EQ(evs[1].type, kEventText);
            EXPECT_EQ(evs[1].ch, c.text);
        }
        Key(c.keycode, 0);
    }
}

TEST_F(KeyboardTest, NoKeymapMakesNoEventsAndABadKeymapIsRefused) {
    EXPECT_TRUE(Key(kKeyF, 1).empty());
    EXPECT_EQ(SetNativeKeymapText(kb, "not a keymap", 12), -1);
    EXPECT_EQ(SetNativeKeymapNames(kb, "us", nullptr, nullptr), 0);
    EXPECT_EQ(SetNativeKeymapText(kb, "xkb_keymap {", 12), -1);
    EXPECT_EQ(Key(kKeyF, 1).size(), 2u);  // the good keymap stays
}

TEST_F(KeyboardTest, ASecondDownIsTheServersRepeatAndUpEndsIt) {
    ASSERT_EQ(SetNativeKeymapNames(kb, "us", nullptr, nullptr), 0);
    EXPECT_EQ(Key(kKeyF, 1)[0].repeat, 0);
    EXPECT_EQ(Key(kKeyF, 1)[0].repeat, 1);
    std::vector<BackendEvent> up = Key(kKeyF, 0);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].type, kEventKeyUp);
    EXPECT_EQ(Key(kKeyF, 1)[0].repeat, 0);
    NativeKeyboardReleaseAll(kb);
    EXPECT_EQ(Key(kKeyF, 1)[0].repeat, 0);
}

TEST_F(KeyboardTest, OwnRepeatsFollowDelayAndRate) {
    ASSERT_EQ(SetNativeKeymapNames(kb, "us", nullptr, nullptr), 0);
    BackendEvent out[kNativeKeyEventsMax];
    Key(kKeyF, 1, 1000);
    EXPECT_EQ(NativeKeyRepeatDue(kb, 1000), -1);  // no rate set: the server repeats
    Key(kKeyF, 0, 1010);
    SetNativeKeyRepeat(kb, 25, 600);
    Key(kKeyF, 1, 1000);
    EXPECT_EQ(NativeKeyRepeatDue(kb, 1000), 600);
    EXPECT_EQ(NativeKeyboardRepeat(kb, 1599, out), 0);
    ASSERT_EQ(NativeKeyboardRepeat(kb, 1600, out), 2);
    EXPECT_EQ(out[0].vk, 'F');
    EXPECT_EQ(out[0].repeat, 1);
    EXPECT_EQ(out[1].ch, U'f');
    EXPECT_EQ(NativeKeyRepeatDue(kb, 1600), 40);
    EXPECT_EQ(NativeKeyboardRepeat(kb, 5000, out), 2);  // far behind: one repeat, then from now
    EXPECT_EQ(NativeKeyRepeatDue(kb, 5000), 40);
    Key(kKeyLeftCtrl, 1, 5010);  // a modifier does not repeat, and the letter goes on repeating
    EXPECT_GE(NativeKeyRepeatDue(kb, 5010), 0);
    Key(kKeyF, 0, 5020);
    EXPECT_EQ(NativeKeyRepeatDue(kb, 5020), -1);
}

TEST_F(KeyboardTest, ComposeSequencesTypeOneCharacter) {
    struct stat st;
    if (stat("/usr/share/X11/locale/en_US.UTF-8/Compose", &st) != 0) GTEST_SKIP() << "no compose data";
    setenv("LC_ALL", "en_US.UTF-8", 1);
    ASSERT_EQ(SetNativeKeymapNames(kb, "us", "intl", nullptr), 0);  // the quote key is a dead acute
    std::vector<BackendEvent> dead = Key(kKeyQuote, 1);
    Key(kKeyQuote, 0);
    std::vector<BackendEvent> e = Key(kKeyE, 1);
    unsetenv("LC_ALL");
    for (const BackendEvent& ev : dead) EXPECT_NE(ev.type, kEventText);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].vk, 'E');
    EXPECT_EQ(e[1].ch, U'\u00E9');
}

}  // namespace
