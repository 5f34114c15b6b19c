// The shared xkbcommon keyboard. See keyboard.h.
#include "platform/native/keyboard.h"

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/window/window.h"

// Per-keyboard state, zeroed by calloc at creation. The backend supplies the keymap and state, and
// the compose table loads lazily. The held bits let a second down read as a repeat. repeatKey and
// nextRepeatMs drive the repeats made here instead of by the server.
struct NativeKeyboard {
    xkb_context* context;
    xkb_keymap* keymap;
    xkb_state* state;
    xkb_compose_table* composeTable;
    xkb_compose_state* compose;
    bool composeTried;  // the compose table is looked for once, at the first key
    // 32 bytes give 256 bits: keycode k lives in byte k >> 3, bit k & 7, so keycode 38 is byte 4,
    // bit 6.
    uint8_t held[32];   // keycodes 0..255 down now, a bit each
    // SetNativeKeyRepeat keeps both at 0 or above; a rate of 0 means no repeat is ever armed.
    int32_t rate, delayMs;
    uint32_t repeatKey;  // the key that repeats, 0 for none
    // A wrapping millisecond stamp, compared only through a signed difference so the 32-bit
    // clock's rollover does not stall repeats.
    uint32_t nextRepeatMs;
};

namespace {

struct KeysymVk {
    uint32_t sym;
    int32_t vk;
};

// Searched in order by VkOfKeysym after the letter, digit and function-key ranges. Several keysyms
// share one VK_ code, as left and right Shift do.
static const KeysymVk kKeys[] = {
    {XKB_KEY_BackSpace, VK_BACK},
    {XKB_KEY_Tab, VK_TAB},
    {XKB_KEY_ISO_Left_Tab, VK_TAB},
    {XKB_KEY_Return, VK_RETURN},
    {XKB_KEY_KP_Enter, VK_RETURN},
    {XKB_KEY_Escape, VK_ESCAPE},
    {XKB_KEY_XF86Back, VK_ESCAPE},
    {XKB_KEY_space, VK_SPACE},
    {XKB_KEY_KP_Space, VK_SPACE},
    {XKB_KEY_Prior, VK_PRIOR},
    {XKB_KEY_Next, VK_NEXT},
    {XKB_KEY_End, VK_END},
    {XKB_KEY_Home, VK_HOME},
    {XKB_KEY_Left, VK_LEFT},
    {XKB_KEY_Up, VK_UP},
    {XKB_KEY_Right, VK_RIGHT},
    {XKB_KEY_Down, VK_DOWN},
    {XKB_KEY_Insert, VK_INSERT},
    {XKB_KEY_Delete, VK_DELETE},
    {XKB_KEY_Shift_L, VK_SHIFT},
    {XKB_KEY_Shift_R, VK_SHIFT},
    {XKB_KEY_Control_L, VK_CONTROL},
    {XKB_KEY_Control_R, VK_CONTROL},
    {XKB_KEY_Alt_L, VK_MENU},
    {XKB_KEY_Alt_R, VK_MENU},
    {XKB_KEY_Meta_L, VK_MENU},
    {XKB_KEY_Meta_R, VK_MENU},
    {XKB_KEY_ISO_Level3_Shift, VK_MENU},
    {XKB_KEY_Menu, VK_APPS},
    // The keypad without Num Lock: the navigation keys printed on it.
    {XKB_KEY_KP_Up, VK_UP},
    {XKB_KEY_KP_Down, VK_DOWN},
    {XKB_KEY_KP_Left, VK_LEFT},
    {XKB_KEY_KP_Right, VK_RIGHT},
    {XKB_KEY_KP_Home, VK_HOME},
    {XKB_KEY_KP_End, VK_END},
    {XKB_KEY_KP_Prior, VK_PRIOR},
    {XKB_KEY_KP_Next, VK_NEXT},
    {XKB_KEY_KP_Insert, VK_INSERT},
    {XKB_KEY_KP_Delete, VK_DELETE},
};

// Evdev codes of the letters A..Z and of the digits 1..9, 0 on a PC keyboard: the position a
// shortcut's letter has whatever the layout prints there.
static const uint8_t kLetterCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                         49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
constexpr uint32_t kEvdevOffset = 8;  // xkb keycodes are the evdev codes + 8
// The top-row 1 and 0 keys; the codes from the first up to the second give '1'..'9' in order.
constexpr uint32_t kDigitOneCode = 2, kDigitZeroCode = 11;

// Keycodes of 256 and up are never recorded, so they never count as held.
bool IsHeld(const NativeKeyboard* kb, uint32_t keycode) {
    return keycode < 256 && (kb->held[keycode >> 3] >> (keycode & 7)) & 1;
}

// Out-of-range keycodes are ignored, matching IsHeld.
void SetHeld(NativeKeyboard* kb, uint32_t keycode, bool down) {
    if (keycode >= 256) return;
    uint8_t bit = uint8_t(1u << (keycode & 7));
    if (down)
        kb->held[keycode >> 3] |= bit;
    else
        kb->held[keycode >> 3] &= uint8_t(~bit);
}

// Releases the old state, then its keymap, and takes ownership of the new pair. The pending repeat
// is dropped because its keycode belongs to the old keymap.
void ReplaceKeymap(NativeKeyboard* kb, xkb_keymap* keymap, xkb_state* state) {
    xkb_state_unref(kb->state);
    xkb_keymap_unref(kb->keymap);
    kb->keymap = keymap;
    kb->state = state;
    kb->repeatKey = 0;
}

// The locale whose compose sequences apply, as the C library would choose it.
const char* ComposeLocale() {
    // Empty values are skipped: LC_ALL="" with LANG=de_DE.UTF-8 yields de_DE.UTF-8.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = getenv(name);
        if (value && value[0]) return value;
    }
    return "C";
}

// Compose tables are large text files: read only once a key is typed.
void LoadCompose(NativeKeyboard* kb) {
    // Set before the attempt, so a missing table is not searched for again on every key; compose
    // then stays null and keys type their plain characters.
    if (kb->composeTried) return;
    kb->composeTried = true;
    kb->composeTable =
        xkb_compose_table_new_from_locale(kb->context, ComposeLocale(), XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (kb->composeTable) kb->compose = xkb_compose_state_new(kb->composeTable, XKB_COMPOSE_STATE_NO_FLAGS);
}

// Zero-initialised so fields the event type does not use read as 0.
BackendEvent Blank(BackendEventType type, uint32_t timeMs, uint32_t mods) {
    BackendEvent ev = {};
    ev.type = type;
    ev.timeMs = timeMs;
    ev.mods = mods;
    return ev;
}

// Characters as text events, skipping control characters (Ctrl+letter, Escape, Delete).
int AddText(const char32_t* chars, int count, uint32_t timeMs, uint32_t mods, BackendEvent* out, int n) {
    // n is where writing starts in out; returns the new count, never more than
    // kNativeKeyEventsMax.
    for (int i = 0; i < count && n < kNativeKeyEventsMax; i++) {
        if (chars[i] < 0x20 || chars[i] == 0x7F) continue;
        out[n] = Blank(kEventText, timeMs, mods);
        out[n].ch = chars[i];
        n++;
    }
    return n;
}

// Decodes UTF-8 into at most `max` characters; returns how many.
int DecodeUtf8(const char* s, char32_t* chars, int max) {
    int n = 0;
    auto* p = reinterpret_cast<const unsigned char*>(s);
    while (*p && n < max) {
        char32_t c = *p;
        // The lead byte gives the continuation count, and its mask keeps the payload bits. For C3
        // A9, extra is 1 and c starts as 0xC3 & 0x1F = 3; then (3 << 6) | 0x29 = 0xE9.
        int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        if (extra) c &= 0x3F >> extra;
        p++;
        // Stops at a byte that is not a continuation, so a cut-short sequence yields its partial
        // value and decoding resumes at that byte.
        for (int i = 0; i < extra && (*p & 0xC0) == 0x80; i++, p++) c = (c << 6) | (*p & 0x3F);
        chars[n++] = c;
    }
    return n;
}

// The text a key types, through the compose sequences. Returns the number of characters.
int TypedText(NativeKeyboard* kb, uint32_t keycode, xkb_keysym_t sym, char32_t* chars, int max) {
    LoadCompose(kb);
    // Keysyms the compose state does not accept, and the NOTHING status, fall through to the key's
    // own character below.
    if (kb->compose && xkb_compose_state_feed(kb->compose, sym) == XKB_COMPOSE_FEED_ACCEPTED) {
        switch (xkb_compose_state_get_status(kb->compose)) {
            case XKB_COMPOSE_COMPOSING:
                // Mid-sequence, as after a dead key: nothing is typed until the sequence completes
                // or cancels.
                return 0;
            // A cancelled sequence types nothing and is reset so the next key starts afresh.
            case XKB_COMPOSE_CANCELLED:
                xkb_compose_state_reset(kb->compose);
                return 0;
            case XKB_COMPOSE_COMPOSED: {
                char utf8[64];
                xkb_compose_state_get_utf8(kb->compose, utf8, sizeof utf8);
                // Reset after reading so the next key begins a new sequence.
                xkb_compose_state_reset(kb->compose);
                return DecodeUtf8(utf8, chars, max);
            }
            case XKB_COMPOSE_NOTHING:
                break;
        }
    }
    // 0 when the key types no character, as for Shift.
    uint32_t c = xkb_state_key_get_utf32(kb->state, keycode);
    if (!c) return 0;
    chars[0] = c;
    return 1;
}

// Builds one key's events: the VK_ event with the effective modifiers, then, on a down without
// Ctrl or Alt, its typed characters. Real presses and NativeKeyboardRepeat both come through here.
int KeyEvents(NativeKeyboard* kb, uint32_t keycode, int down, int repeat, uint32_t timeMs,
              BackendEvent* out) {
    if (!kb->state) return 0;
    xkb_keysym_t sym = xkb_state_key_get_one_sym(kb->state, keycode);
    int32_t vk = VkOfKeysym(sym, keycode);
    uint32_t mods = NativeKeyboardMods(kb);
    // A modifier's own key counts as held while it is down, whatever the server's state says yet.
    uint32_t own = vk == VK_SHIFT ? kModShift : vk == VK_CONTROL ? kModCtrl : vk == VK_MENU ? kModAlt : 0;
    // ISO_Level3_Shift maps to VK_MENU but is not forced into the Alt bit, so AltGr does not by
    // itself add Alt and suppress the text it is pressed to type.
    if (own && sym != XKB_KEY_ISO_Level3_Shift) mods = down ? mods | own : mods & ~own;
    int n = 0;
    if (vk) {
        out[n] = Blank(down ? kEventKeyDown : kEventKeyUp, timeMs, mods);
        out[n].vk = vk;
        out[n].repeat = repeat;
        n++;
    }
    // Ctrl or Alt combinations type nothing; Shift alone still types.
    if (down && !(mods & (kModCtrl | kModAlt))) {
        char32_t chars[kNativeKeyEventsMax];
        // The room left after the key event caps the characters, so out never holds more than
        // kNativeKeyEventsMax.
        int count = TypedText(kb, keycode, sym, chars, kNativeKeyEventsMax - n);
        n = AddText(chars, count, timeMs, mods, out, n);
    }
    return n;
}

}  // namespace

// Checks keysym ranges first: either letter case gives 'A'..'Z', keypad digits give '0'..'9', and
// F1..F12 are contiguous. Then it checks the table, and only then falls back to the key's
// position.
int32_t VkOfKeysym(uint32_t sym, uint32_t keycode) {
    if (sym >= XKB_KEY_a && sym <= XKB_KEY_z) return 'A' + int32_t(sym - XKB_KEY_a);
    if (sym >= XKB_KEY_A && sym <= XKB_KEY_Z) return 'A' + int32_t(sym - XKB_KEY_A);
    if (sym >= XKB_KEY_0 && sym <= XKB_KEY_9) return '0' + int32_t(sym - XKB_KEY_0);
    if (sym >= XKB_KEY_KP_0 && sym <= XKB_KEY_KP_9) return '0' + int32_t(sym - XKB_KEY_KP_0);
    if (sym >= XKB_KEY_F1 && sym <= XKB_KEY_F12) return VK_F1 + int32_t(sym - XKB_KEY_F1);
    for (const KeysymVk& k : kKeys)
        if (k.sym == sym) return k.vk;
    // A layout whose letters are not Latin (Hebrew): the key's position names it, so that the
    // shortcuts stay where the user's fingers know them.
    if (keycode < kEvdevOffset) return 0;
    // The guard just above keeps this subtraction from wrapping.
    uint32_t code = keycode - kEvdevOffset;
    for (int i = 0; i < 26; i++)
        if (kLetterCodes[i] == code) return 'A' + i;
    // Code 2 gives '1' and code 10 gives '9'; code 11 becomes '0' on the next line.
    if (code >= kDigitOneCode && code < kDigitZeroCode) return '1' + int32_t(code - kDigitOneCode);
    if (code == kDigitZeroCode) return '0';
    return 0;
}

// calloc leaves every other field zero: no keymap, no compose table, no repeat, nothing held.
NativeKeyboard* CreateNativeKeyboard() {
    auto* kb = static_cast<NativeKeyboard*>(calloc(1, sizeof(NativeKeyboard)));
    if (!kb) return nullptr;
    kb->context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!kb->context) {
        free(kb);
        return nullptr;
    }
    return kb;
}

void DestroyNativeKeyboard(NativeKeyboard* kb) {
    if (!kb) return;
    xkb_compose_state_unref(kb->compose);
    xkb_compose_table_unref(kb->composeTable);
    ReplaceKeymap(kb, nullptr, nullptr);
    xkb_context_unref(kb->context);
    free(kb);
}

xkb_context* NativeKeyboardContext(NativeKeyboard* kb) {
    return kb->context;
}

// Both arguments are consumed either way; on -1 the pair is released and the current keymap stays.
int SetNativeKeymap(NativeKeyboard* kb, xkb_keymap* keymap, xkb_state* state) {
    if (!keymap || !state) {
        xkb_state_unref(state);
        xkb_keymap_unref(keymap);
        return -1;
    }
    ReplaceKeymap(kb, keymap, state);
    return 0;
}

// Trailing zero bytes are trimmed so the length handed to xkbcommon covers only the text.
int SetNativeKeymapText(NativeKeyboard* kb, const char* text, size_t length) {
    while (length > 0 && text[length - 1] == 0) length--;
    xkb_keymap* keymap = xkb_keymap_new_from_buffer(kb->context, text, length, XKB_KEYMAP_FORMAT_TEXT_V1,
                                                    XKB_KEYMAP_COMPILE_NO_FLAGS);
    // A failed compile passes nullptr on, which SetNativeKeymap turns into -1.
    return SetNativeKeymap(kb, keymap, keymap ? xkb_state_new(keymap) : nullptr);
}

int SetNativeKeymapNames(NativeKeyboard* kb, const char* layout, const char* variant, const char* options) {
    xkb_rule_names names = {};
    names.layout = layout;
    names.variant = variant;
    names.options = options;
    xkb_keymap* keymap = xkb_keymap_new_from_names(kb->context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    return SetNativeKeymap(kb, keymap, keymap ? xkb_state_new(keymap) : nullptr);
}

void SetNativeModifiers(NativeKeyboard* kb, uint32_t depressed, uint32_t latched, uint32_t locked,
                        uint32_t lockedGroup) {
    // The two zeros are the depressed and latched groups; only the locked group is set. Nothing
    // happens until a keymap exists.
    if (kb->state) xkb_state_update_mask(kb->state, depressed, latched, locked, 0, 0, lockedGroup);
}

uint32_t NativeKeyboardMods(const NativeKeyboard* kb) {
    if (!kb->state) return 0;
    uint32_t mods = 0;
    // Effective modifiers include latched and locked ones as well as those held down.
    if (xkb_state_mod_name_is_active(kb->state, XKB_MOD_NAME_SHIFT, XKB_STATE_MODS_EFFECTIVE) > 0)
        mods |= kModShift;
    if (xkb_state_mod_name_is_active(kb->state, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0)
        mods |= kModCtrl;
    if (xkb_state_mod_name_is_active(kb->state, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0)
        mods |= kModAlt;
    return mods;
}

int NativeKeyboardKey(NativeKeyboard* kb, uint32_t keycode, int down, uint32_t timeMs, BackendEvent* out) {
    // A second down with no up between counts as a repeat; the held bit is updated only after that
    // test.
    int repeat = down && IsHeld(kb, keycode) ? 1 : 0;
    SetHeld(kb, keycode, down != 0);
    // Only a fresh press of a key the keymap marks as repeating arms the timer; a new press
    // replaces whichever key was repeating.
    if (down && !repeat && kb->rate > 0 && kb->keymap && xkb_keymap_key_repeats(kb->keymap, keycode)) {
        kb->repeatKey = keycode;
        kb->nextRepeatMs = timeMs + uint32_t(kb->delayMs);
    } else if (!down && keycode == kb->repeatKey) {
        kb->repeatKey = 0;
    }
    return KeyEvents(kb, keycode, down, repeat, timeMs, out);
}

void NativeKeyboardReleaseAll(NativeKeyboard* kb) {
    // Clears held bits without events; the compose sequence is dropped too, so a half-typed dead
    // key does not carry over.
    memset(kb->held, 0, sizeof kb->held);
    kb->repeatKey = 0;
    if (kb->compose) xkb_compose_state_reset(kb->compose);
}

void SetNativeKeyRepeat(NativeKeyboard* kb, int32_t ratePerSecond, int32_t delayMs) {
    // Negative values clamp to 0; a rate of 0 also stops any repeat in progress.
    kb->rate = ratePerSecond > 0 ? ratePerSecond : 0;
    kb->delayMs = delayMs > 0 ? delayMs : 0;
    if (!kb->rate) kb->repeatKey = 0;
}

int32_t NativeKeyRepeatDue(const NativeKeyboard* kb, uint32_t nowMs) {
    if (!kb->repeatKey) return -1;
    // The signed difference copes with clock rollover; a past-due repeat reports 0, never a
    // negative.
    int32_t left = int32_t(kb->nextRepeatMs - nowMs);
    return left > 0 ? left : 0;
}

int NativeKeyboardRepeat(NativeKeyboard* kb, uint32_t nowMs, BackendEvent* out) {
    if (NativeKeyRepeatDue(kb, nowMs) != 0) return 0;
    // A repeat that fell far behind (the program was busy) starts again from now instead of firing
    // every one it missed.
    uint32_t interval = uint32_t(kb->rate < 1000 ? 1000 / kb->rate : 1);
    // At 25 a second the interval is 40 ms. With next at 1000, now 1010 gives 1040, staying on
    // schedule, but now 1100 gives 1140, skipping the missed ones. Rates of 1000 and above use 1
    // ms.
    kb->nextRepeatMs = int32_t(nowMs - kb->nextRepeatMs) > int32_t(interval) ? nowMs + interval
                                                                             : kb->nextRepeatMs + interval;
    // Repeats go through KeyEvents with repeat = 1, so they type text as well.
    return KeyEvents(kb, kb->repeatKey, 1, 1, nowMs, out);
}
