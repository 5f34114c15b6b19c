// The program's compiled-in resources: the book's data items, menus, dialog templates, strings and
// bitmaps, looked up by type and numeric id. The bytes are read-only and live for the whole run.
// The resource script and its compiler are in resources/ and tools/.
#pragma once

#include <cstdint>

constexpr uint16_t RT_BITMAP = 2;
constexpr uint16_t RT_MENU = 4;
constexpr uint16_t RT_DIALOG = 5;
constexpr uint16_t RT_STRING = 6;
constexpr uint16_t RT_RCDATA = 10;
constexpr uint16_t RT_GROUP_ICON = 14;
constexpr uint16_t RT_MENUBAR = 0x7F01;  // our own type for the menu-bar data

struct ResourceEntry {
    uint16_t type;
    uint16_t id;
    uint32_t size;
    const uint8_t* bytes;
};

// Returns the resource's bytes and stores its size, or nullptr when there is none.
const uint8_t* FindResourceBytes(uint16_t type, uint16_t id, uint32_t* size);
// Every built-in resource, in the order of the script.
const ResourceEntry* BuiltinResources(uint32_t* count);
// Replaces the table FindResourceBytes searches (tests with damaged data); nullptr restores the
// built-in one. The table must outlive its use.
void SetResourceTable(const ResourceEntry* table, uint32_t count);
