/*
 * Reads Win32 controls back as UTF-8 text and reports a dialog's children to the window table in
 * dialog-relative pixels. It also drives this thread's messages for tests. PumpUntil dispatches
 * queued messages, passing each through IsDialogMessageW of its root window so dialog keys work,
 * until a condition holds or a deadline passes. RepeatInModalLoop hands a step to a thread timer
 * so that it runs inside modal loops the test cannot pump itself. FindTopLevel enumerates
 * top-level windows by caption and thread.
 */
#include "tests/win32/win32_test_support.h"

#include <commctrl.h>

#include "app/win32/wide_text.h"

// The buffer holds 1024 wide characters, so longer text comes back cut. A failed call returns 0
// and yields an empty string.
std::string TextOf(HWND window) {
    wchar_t text[1024] = L"";
    const int length = GetWindowTextW(window, text, 1024);
    return Utf16ToUtf8(FromWide(text, length > 0 ? length : 0));
}

std::string ClassOf(HWND window) {
    wchar_t name[64] = L"";
    const int length = GetClassNameW(window, name, 64);
    return Utf16ToUtf8(FromWide(name, length > 0 ? length : 0));
}

// The row goes in wParam and the column in iSubItem. The message returns the number of characters
// copied, which sets the string's length.
std::string ListCell(HWND list, int row, int column) {
    wchar_t text[256] = L"";
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 256;
    const LRESULT length =
        SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    return Utf16ToUtf8(FromWide(text, length > 0 ? length : 0));
}

namespace {

// The window class decides first; buttons are split by BS_TYPEMASK. Anything that is not an icon
// static is a label of one kind or the other.
ControlKind KindOf(HWND dialog, HWND control) {
    const std::string name = ClassOf(control);
    const LONG_PTR style = GetWindowLongPtrW(control, GWL_STYLE);
    if (name == "Button") {
        switch (style & BS_TYPEMASK) {
            case BS_GROUPBOX:
                return ControlKind::GroupBox;
            case BS_AUTOCHECKBOX:
            case BS_CHECKBOX:
                return ControlKind::CheckBox;
            default:
                return ControlKind::PushButton;
        }
    }
    if (name == "Edit") return ControlKind::Edit;
    if (name == "ComboBox") return ControlKind::ComboBox;
    if (name == "SysListView32") return ControlKind::ListView;
    if ((style & SS_TYPEMASK) == SS_ICON) return ControlKind::Icon;
    // A label in a font of its own is a caption label.
    const bool ownFont =
        SendMessageW(control, WM_GETFONT, 0, 0) != SendMessageW(dialog, WM_GETFONT, 0, 0);
    return ownFont ? ControlKind::CaptionLabel : ControlKind::Label;
}

}  // namespace

std::vector<window_table::ObservedControl> Win32MainWindowAdapter::Controls() {
    std::vector<window_table::ObservedControl> controls;
    // The children are visited in z-order, the order GW_HWNDNEXT walks.
    for (HWND child = GetWindow(dialog_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT rect;
        GetWindowRect(child, &rect);
        const ControlKind kind = KindOf(dialog_, child);
        // The RECT is passed as two POINTs, so both corners move from screen to dialog client
        // coordinates.
        MapWindowPoints(HWND_DESKTOP, dialog_, reinterpret_cast<POINT*>(&rect), 2);
        // Visibility comes from the control's own WS_VISIBLE style, so a control counts as shown
        // even while its dialog is hidden.
        controls.push_back({GetDlgCtrlID(child), kind, TextOf(child),
                            (GetWindowLongPtrW(child, GWL_STYLE) & WS_VISIBLE) != 0,
                            IsWindowEnabled(child) != FALSE, static_cast<int>(rect.left),
                            static_cast<int>(rect.top), static_cast<int>(rect.right - rect.left),
                            static_cast<int>(rect.bottom - rect.top)});
    }
    return controls;
}

window_table::PixelRect Win32MainWindowAdapter::ToPixels(int x, int y, int width, int height) {
    // The dialog manager converts position and size each on their own.
    RECT rect{x, y, width, height};
    // MapDialogRect scales each field on its own, so width and height, carried in right and
    // bottom, come back as pixel sizes.
    MapDialogRect(dialog_, &rect);
    return {static_cast<int>(rect.left), static_cast<int>(rect.top), static_cast<int>(rect.right),
            static_cast<int>(rect.bottom)};
}

bool PumpUntil(const std::function<bool()>& done, DWORD milliseconds) {
    const ULONGLONG deadline = GetTickCount64() + milliseconds;
    while (!done()) {
        if (GetTickCount64() > deadline) return false;
        MSG message;
        if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // IsDialogMessageW needs the top-level dialog, not the child that received the
            // message, for Tab and Enter to act.
            HWND top = message.hwnd ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
            if (top && IsDialogMessageW(top, &message)) continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        } else {
            // With an empty queue it waits at most 10 ms, so the deadline is still checked that
            // often.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
    }
    return true;
}

void RepeatInModalLoop(std::function<bool()> step) {
    // The timer callback is a captureless lambda, so the step and the timer ID live in statics,
    // and a new call replaces the pending step.
    static std::function<bool()> pending;
    static UINT_PTR timer = 0;
    pending = std::move(step);
    timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
        // The step is retried on every tick until it returns true; only then is the timer killed.
        if (pending && pending()) {
            KillTimer(nullptr, timer);
            pending = nullptr;
        }
    });
}

namespace {

struct TopLevelSearch {
    std::u16string caption;
    DWORD thread;
    HWND found;
};

// Returning FALSE stops EnumWindows at the first match. Hidden windows are skipped, and so are
// other threads' windows when thread is non-zero.
BOOL CALLBACK MatchTopLevel(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<TopLevelSearch*>(data);
    if (!IsWindowVisible(window)) return TRUE;
    if (search->thread && GetWindowThreadProcessId(window, nullptr) != search->thread) return TRUE;
    wchar_t text[256] = L"";
    const int length = GetWindowTextW(window, text, 256);
    if (FromWide(text, length > 0 ? length : 0) != search->caption) return TRUE;
    search->found = window;
    return FALSE;
}

}  // namespace

// found stays null when no window matches.
HWND FindTopLevel(const std::string& caption, DWORD thread) {
    TopLevelSearch search{Utf8ToUtf16(caption.c_str()), thread, nullptr};
    EnumWindows(&MatchTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}
