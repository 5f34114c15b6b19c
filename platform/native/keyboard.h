// The keyboard both native backends share: an xkbcommon keymap and state turned into the layer's key
// events (VK_ codes, kMod bits, typed characters), with compose sequences and, for a server that sends
// no repeats of its own (Wayland), the repeat timing. It owns no connection: the backend hands it the
// keymap, the modifier state and each key as its server reports them. No X11 or Wayland type appears
// here; xkbcommon's own types only by name.
// Supports: letters and digits as their VK_ codes by the keysym of the active layout, and by the key's
//   position when that layout is not Latin (so Ctrl+F stays on F on a Hebrew keyboard); the keypad by
//   Num Lock; typed text (none while Ctrl or Alt is held) with the locale's compose sequences, whose
//   table is loaded at the first key, not at start.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/window/backend.h"

struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct NativeKeyboard;

// The most events one key (or one repeat) makes: the key itself and the characters it typed.
constexpr int kNativeKeyEventsMax = 8;

// A keyboard without a keymap (keys make no events until one is set). Returns nullptr when memory or
// xkbcommon's context cannot be had. Free with DestroyNativeKeyboard.
NativeKeyboard* CreateNativeKeyboard();
void DestroyNativeKeyboard(NativeKeyboard* kb);
// The xkbcommon context keymaps for this keyboard are made in (owned by the keyboard).
xkb_context* NativeKeyboardContext(NativeKeyboard* kb);

// Installs a keymap and its state, which the keyboard takes over (and frees, also on failure).
// Returns 0, or -1 when either is nullptr (the keyboard then keeps what it had).
int SetNativeKeymap(NativeKeyboard* kb, xkb_keymap* keymap, xkb_state* state);
// Installs a keymap given as text in xkbcommon's text format (a Wayland compositor's). `length` may
// count a closing 0. Returns 0, or -1 when the text is no keymap.
int SetNativeKeymapText(NativeKeyboard* kb, const char* text, size_t length);
// Installs the keymap of the named layout(s) ("us", "il", "us,il"), variant and options (nullptr for
// the default) from the system's keyboard data. Returns 0, or -1 when there is no such keymap.
int SetNativeKeymapNames(NativeKeyboard* kb, const char* layout, const char* variant, const char* options);

// The modifier and group state as the server reports it (Wayland's modifiers event; X11's key event
// state with depressed = the core modifiers and lockedGroup = the XKB group).
void SetNativeModifiers(NativeKeyboard* kb, uint32_t depressed, uint32_t latched, uint32_t locked,
                        uint32_t lockedGroup);
// The kMod* bits (Shift, Ctrl, Alt) in effect now.
uint32_t NativeKeyboardMods(const NativeKeyboard* kb);

// A key went down (down = 1) or up (0): `keycode` is the xkb keycode (the evdev code + 8, as X11 and
// Wayland give it). Fills `out` (room for kNativeKeyEventsMax) with kEventKeyDown or kEventKeyUp and,
// for a key down, kEventText per typed character; returns how many. A down of a key that is down
// already is a repeat (repeat = 1), as a server's detectable auto-repeat sends it.
int NativeKeyboardKey(NativeKeyboard* kb, uint32_t keycode, int down, uint32_t timeMs, BackendEvent* out);
// Lets go every key held (the window lost the keyboard): no key up events, and no repeat.
void NativeKeyboardReleaseAll(NativeKeyboard* kb);

// Repeats made by the keyboard itself: a held key that repeats in the keymap repeats after delayMs,
// ratePerSecond times a second. A rate of 0 (the default) makes none.
void SetNativeKeyRepeat(NativeKeyboard* kb, int32_t ratePerSecond, int32_t delayMs);
// Milliseconds from nowMs until the next repeat (0 when due), or -1 when no key repeats.
int32_t NativeKeyRepeatDue(const NativeKeyboard* kb, uint32_t nowMs);
// The held key's repeat when it is due at nowMs: fills `out` like NativeKeyboardKey (with repeat = 1)
// and returns how many; 0 when none is due.
int NativeKeyboardRepeat(NativeKeyboard* kb, uint32_t nowMs, BackendEvent* out);

// The VK_ code of a keysym; `keycode` (xkb) names letters and digits by position when the keysym is
// not a Latin letter or digit. 0 when the key has none.
int32_t VkOfKeysym(uint32_t keysym, uint32_t keycode);
