// The dialog manager: templates, creation, the modal loop and keyboard navigation (being built).
#include "platform/window/dialog.h"

#include "platform/window/controls.h"

DialogTemplate* ParseDialogTemplate(const uint8_t*, uint32_t) {
    return nullptr;
}
DialogTemplate* LoadDialogTemplate(uint16_t) {
    return nullptr;
}
void FreeDialogTemplate(DialogTemplate*) {}
uint32_t EncodeDialogTemplate(const DialogTemplate*, uint8_t*, uint32_t) {
    return 0;
}
intptr_t DialogBoxParam(uint16_t, PlatformWindow*, DialogProc, intptr_t) {
    return -1;
}
intptr_t DialogBoxIndirectParam(const DialogTemplate*, PlatformWindow*, DialogProc, intptr_t) {
    return -1;
}
PlatformWindow* CreateDialogIndirectParam(const DialogTemplate*, PlatformWindow*, DialogProc, intptr_t) {
    return nullptr;
}
int EndDialog(PlatformWindow*, intptr_t) {
    return -1;
}
int IsDialog(const PlatformWindow*) {
    return 0;
}
intptr_t DefDlgProc(PlatformWindow* dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return DefWindowProc(dialog, message, wParam, lParam);
}
intptr_t SendDlgItemMessage(PlatformWindow* dialog, int32_t id, uint32_t message, uintptr_t wParam,
                            intptr_t lParam) {
    return SendMessage(GetDlgItem(dialog, id), message, wParam, lParam);
}
int SetDlgItemText(PlatformWindow*, int32_t, const char16_t*) {
    return -1;
}
int GetDlgItemText(PlatformWindow*, int32_t, char16_t* out, int cap) {
    if (out && cap > 0) out[0] = 0;
    return 0;
}
int CheckRadioButton(PlatformWindow*, int32_t, int32_t, int32_t) {
    return -1;
}
int CheckDlgButton(PlatformWindow*, int32_t, uint32_t) {
    return -1;
}
uint32_t IsDlgButtonChecked(PlatformWindow*, int32_t) {
    return 0;
}
PlatformWindow* GetNextDlgTabItem(PlatformWindow*, PlatformWindow*, int) {
    return nullptr;
}
PlatformWindow* GetNextDlgGroupItem(PlatformWindow*, PlatformWindow*, int) {
    return nullptr;
}
int32_t GetDialogBaseUnits() {
    return 0;
}
int MapDialogRect(const PlatformWindow*, Rect*) {
    return -1;
}
PlatformFont* GetDialogFont(const PlatformWindow*) {
    return nullptr;
}
int SHInitDialog(const ShInitDlgInfo*) {
    return -1;
}
int SHSipPreference(PlatformWindow*, int) {
    return 0;
}
