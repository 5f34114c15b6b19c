// A fixture for the shell's dialogs on the headless backend: the window layer running with an owner
// window, and the dialog templates 103 and 105 as the program's resources hold them. No assertions
// live here beyond the set-up.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/headless/headless.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "shell/app_state.h"

inline intptr_t OwnerProc(PlatformWindow* w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return DefWindowProc(w, message, wParam, lParam);
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAppState();
        ResetHeadless(480, 640);
        ASSERT_EQ(StartWindowLayer(HeadlessBackend()), 0);
        WindowClass wc = {0, OwnerProc, u"DialogOwner", GetStockBrush(kWhiteBrush)};
        RegisterClass(wc);
        owner = CreateWindow(0, u"DialogOwner", u"Owner", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, nullptr, 0, nullptr);
        ASSERT_NE(owner, nullptr);
    }
    void TearDown() override {
        if (dialog && IsWindow(dialog)) DestroyWindow(dialog);
        StopWindowLayer();
        ResetAppState();
    }
    // A modeless copy of resource dialog `id` with `proc`, shown and painted.
    PlatformWindow* Open(uint16_t id, DialogProc proc, intptr_t param) {
        DialogTemplate* tpl = LoadDialogTemplate(id);
        EXPECT_NE(tpl, nullptr) << "dialog " << id;
        if (!tpl) return nullptr;
        dialog = CreateDialogIndirectParam(tpl, owner, proc, param);
        FreeDialogTemplate(tpl);
        if (dialog) ShowWindow(dialog, SW_SHOW);
        PumpMessages();
        return dialog;
    }
    intptr_t Send(int32_t id, uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0) {
        return SendDlgItemMessage(dialog, id, message, wParam, lParam);
    }
    std::u16string Text(int32_t id) {
        char16_t text[256];
        GetDlgItemText(dialog, id, text, 256);
        return text;
    }
    // A control's rectangle in the dialog's client coordinates.
    Rect Place(int32_t id) {
        Rect r = {};
        PlatformWindow* c = GetDlgItem(dialog, id);
        if (!c) return r;
        GetWindowRect(c, &r);
        int32_t x = r.left, y = r.top;
        ScreenToClient(dialog, &x, &y);
        return {x, y, x + r.right - r.left, y + r.bottom - r.top};
    }
    // A control's notification, as the control sends it when the user acts.
    void Notify(int32_t id, uint32_t code) {
        SendMessage(dialog, WM_COMMAND, uintptr_t(id) | (uintptr_t(code) << 16),
                    reinterpret_cast<intptr_t>(GetDlgItem(dialog, id)));
    }

    PlatformWindow* owner = nullptr;
    PlatformWindow* dialog = nullptr;
};
