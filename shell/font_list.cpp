// The font dialog's list of installed families: nodes handed out from blocks of 25, linked in the
// order the platform enumerates the families.
#include <cstdlib>
#include <cstring>

#include "platform/services/alloc.h"
#include "shell/font_dialog.h"

namespace {

FontDialogState dialogState = {nullptr, &dialogState.head, nullptr, nullptr, 0, {}, nullptr};

// The first block-start node after `node`, or nullptr.
FontListNode* NextBlockStart(FontListNode* node) {
    for (FontListNode* n = node->next; n; n = n->next)
        if (n->blockStart) return n;
    return nullptr;
}

}  // namespace

FontDialogState* FontDialog() {
    return &dialogState;
}

int AddFontFamily(const FontSpec* logFont, const TextMetrics* metrics, uint32_t, intptr_t) {
    FontDialogState& s = dialogState;
    if (s.nodesLeft == 0) {
        FontListNode* block = static_cast<FontListNode*>(AllocZeroed(kFontListBlock, sizeof(FontListNode)));
        if (!block) return 0;
        block->blockStart = 1;
        s.nextFree = block;
        s.nodesLeft = kFontListBlock;
    }
    FontListNode* node = s.nextFree++;
    s.nodesLeft--;
    std::memcpy(node->faceName, logFont->faceName, sizeof node->faceName);
    node->faceName[31] = 0;
    node->charSet = metrics->charSet;
    *s.tailLink = node;
    s.tailLink = &node->next;
    return 1;
}

void ResetFontList() {
    dialogState = {};
    dialogState.tailLink = &dialogState.head;
}

void FreeFontList() {
    FontListNode* node = dialogState.head;
    // Every node of a block is linked before the next block starts, so a block's nodes all come
    // before the next block-start node: find it before the block goes.
    while (node) {
        FontListNode* next = NextBlockStart(node);
        if (node->blockStart) std::free(node);
        node = next;
    }
    ResetFontList();
}
