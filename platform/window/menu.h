// Menus: read from the menu resources (the text format is in resources/README.md), items with
// shortcut labels after the 0x08 character, check marks by command id, the popup that opens from a
// bar button and is worked by keys and taps, and accelerators made from the shortcut labels. The bar
// that carries a menu is in commandbar.h.
#pragma once

#include <cstdint>

#include "platform/window/window.h"

struct PlatformMenu;

constexpr uint32_t MF_BYCOMMAND = 0x0;
constexpr uint32_t MF_BYPOSITION = 0x400;
constexpr uint32_t MF_UNCHECKED = 0x0;
constexpr uint32_t MF_GRAYED = 0x1;
constexpr uint32_t MF_CHECKED = 0x8;
constexpr uint32_t MF_POPUP = 0x10;
constexpr uint32_t MF_SEPARATOR = 0x800;

// Reads a menu from the bytes of a menu resource. Returns a new menu (release with DestroyMenu), or
// nullptr when the bytes are malformed or memory is short.
PlatformMenu* ParseMenu(const uint8_t* bytes, uint32_t size);
// The menu resource `id` of the program, as ParseMenu; nullptr when there is none.
PlatformMenu* LoadMenuResource(uint16_t id);
void DestroyMenu(PlatformMenu* menu);

int GetMenuItemCount(const PlatformMenu* menu);  // -1 for no menu
// The popup at a position (owned by the menu), or nullptr.
PlatformMenu* GetSubMenu(const PlatformMenu* menu, int position);
// The command id at a position; 0 for a separator or popup, -1 for no item.
int32_t GetMenuItemId(const PlatformMenu* menu, int position);
// The item's text with its '&' markers and its 0x08 shortcut label, UTF-16; returns its length.
int GetMenuString(const PlatformMenu* menu, uint32_t item, char16_t* out, int cap, uint32_t flags);
// The popup's own title ("&Go"), or an empty string.
const char16_t* GetMenuTitle(const PlatformMenu* menu);

// By command id (searching popups too) or by position: the state bits MF_CHECKED, MF_GRAYED,
// MF_POPUP, MF_SEPARATOR, or -1 when there is no such item.
int GetMenuState(const PlatformMenu* menu, uint32_t item, uint32_t flags);
// Sets or clears the mark (flags MF_CHECKED or MF_UNCHECKED, with MF_BYCOMMAND or MF_BYPOSITION).
// Returns the previous state (MF_CHECKED or MF_UNCHECKED), or -1 when there is no such item.
int CheckMenuItem(PlatformMenu* menu, uint32_t item, uint32_t flags);
// Grays (MF_GRAYED) or enables an item; grayed items cannot be chosen. Returns the previous state
// (MF_GRAYED or 0), or -1.
int EnableMenuItem(PlatformMenu* menu, uint32_t item, uint32_t flags);

constexpr uint32_t TPM_TOPALIGN = 0x0;
constexpr uint32_t TPM_BOTTOMALIGN = 0x20;    // y is the menu's bottom edge
constexpr uint32_t TPM_RETURNCMD = 0x100;     // return the command instead of posting it
constexpr uint32_t TPM_SELECTFIRST = 0x8000;  // ours: open with the first item selected (by keyboard)
// Opens the popup at (x, y) on the canvas and runs its modal loop: Up and Down move the selection,
// Enter chooses, Escape or a press outside closes, a letter chooses the item it underlines, a tap
// chooses an item. The chosen command is posted to owner as WM_COMMAND unless TPM_RETURNCMD is set.
// A menu opened by a finger's press has taller rows, as far as the screen has room for them.
// Returns the command chosen, 0 when none.
int32_t TrackPopupMenu(PlatformMenu* menu, uint32_t flags, int32_t x, int32_t y, PlatformWindow* owner);
// The popup window while a menu is open (for tests and pictures), else nullptr, and the rectangle of
// one of its items in canvas coordinates (returns 1, or 0 when no menu is open or no such item).
PlatformWindow* OpenMenuWindow();
int OpenMenuItemRect(int position, Rect* r);

// Accelerators: a key with exact modifiers that becomes a command.
struct Accelerator {
    uint32_t mods;  // kMod* bits
    int32_t vk;
    uint16_t command;
};
// Reads a shortcut label ("Ctrl+F", "Alt+F3", "Ctrl+Home", "F3"). Returns 0, or -1 when the label
// names no key.
int ParseShortcutLabel(const char16_t* label, uint32_t* mods, int32_t* vk);
// Writes an accelerator for every item of the menu (and its popups) whose shortcut label can be read.
// Returns how many there are (more than cap are counted, not written).
int BuildMenuAccelerators(const PlatformMenu* menu, Accelerator* out, int cap);
// When msg is a WM_KEYDOWN matching an entry, sends WM_COMMAND (command, code 1) to window and
// returns 1; otherwise 0. window nullptr: the top-level window of the message's window.
int TranslateAccelerator(PlatformWindow* window, const Accelerator* table, int count, const Message* msg);
