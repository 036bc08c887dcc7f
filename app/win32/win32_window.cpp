// The main window's creation, message handling and message loop.
#include "app/win32/win32_window.h"

#include <commctrl.h>

#include "app/win32/dialog_template_builder.h"
#include "app/win32/modal_dialog.h"
#include "res/resource.h"

Win32Window::Win32Window(Handlers handlers)
    : template_(FindDialogTemplate(IDD_KESTRUNE_DIALOG)),
      handlers_(std::move(handlers)),
      uiThread_(GetCurrentThreadId()),
      requests_([this] { PostMessageW(hwnd_, kServeRequestsMessage, 0, 0); }) {}

Win32Window::~Win32Window() {
    Destroy();
}

bool Win32Window::Create() {
    if (hwnd_ || !template_) return false;
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_WIN95_CLASSES};
    if (!InitCommonControlsEx(&classes)) return false;
    const std::vector<DWORD> bytes = BuildDialogTemplate(*template_, IDR_MAINFRAME);
    HWND created = CreateDialogIndirectParamW(
        GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(bytes.data()), nullptr,
        &Win32Window::DialogProc, reinterpret_cast<LPARAM>(this));
    return created != nullptr;
}

void Win32Window::Show() {
    if (!hwnd_) return;
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    // Focus on the first control that takes it, as a modal dialog's start has it.
    if (HWND first = GetNextDlgTabItem(hwnd_, nullptr, FALSE))
        SendMessageW(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);
}

int Win32Window::Run() {
    MSG message;
    while (hwnd_ && !ended_) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got <= 0) {
            // WM_QUIT belongs to the outermost loop: passed on once this one has ended.
            if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (IsDialogMessageW(hwnd_, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return result_;
}

void Win32Window::End(int result) {
    if (ended_) return;
    result_ = result;
    ended_ = true;
    // A background thread's box would hold its thread, and the shut-down that joins it, until
    // an operator who has closed the program answers it.
    boxes_.EndAll();
    // Wakes the loop, which may be waiting for a message.
    if (hwnd_) PostMessageW(hwnd_, WM_NULL, 0, 0);
}

void Win32Window::Destroy() {
    // Requests still pending are refused: nobody waits for a window that is gone.
    requests_.Close();
    boxes_.EndAll();
    if (!hwnd_) return;
    HWND window = hwnd_;
    hwnd_ = nullptr;
    DestroyWindow(window);
}

INT_PTR CALLBACK Win32Window::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<Win32Window*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        self->hwnd_ = dialog;
    }
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (!self) return FALSE;
    const INT_PTR handled = self->OnMessage(message, wParam, lParam);
    if (message == WM_NCDESTROY) SetWindowLongPtrW(dialog, DWLP_USER, 0);
    return handled;
}

INT_PTR Win32Window::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            extras_.SetUp(hwnd_, *template_);
            AttachMenu(hwnd_, *template_);
            AppendAboutItem(hwnd_);
            SetWindowIcons(hwnd_);
            return FALSE;  // Show gives the focus
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            const int code = HIWORD(wParam);
            // Enter outside a push button (no button is the default) is OK; Escape and the close
            // box are Cancel: either ends the dialog.
            if (id == IDOK || id == IDCANCEL) {
                End(id);
                return TRUE;
            }
            if (code == CBN_EDITCHANGE) {
                // Typing ends the selection: only an entry picked from the list counts.
                COMBOBOXINFO info{};
                info.cbSize = sizeof info;
                if (GetComboBoxInfo(reinterpret_cast<HWND>(lParam), &info) && info.hwndList)
                    SendMessageW(info.hwndList, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
                return TRUE;
            }
            // Clicks of buttons and check boxes, and menu commands (no control, code 0).
            wchar_t className[16] = L"";
            if (lParam) GetClassNameW(reinterpret_cast<HWND>(lParam), className, 16);
            const bool click = lParam == 0 || lstrcmpiW(className, WC_BUTTONW) == 0;
            if (code == BN_CLICKED && click && handlers_.command) handlers_.command(id);
            return TRUE;
        }
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == IDM_ABOUTBOX) {
                OnSysCommand(wParam);
                return TRUE;
            }
            return FALSE;  // the system's own commands
        case WM_TIMER: {
            // EnableAfter's timers carry the control's ID.
            KillTimer(hwnd_, wParam);
            if (HWND control = Control(static_cast<int>(wParam))) EnableWindow(control, TRUE);
            return TRUE;
        }
        case WM_CTLCOLORSTATIC:
            return reinterpret_cast<INT_PTR>(extras_.CaptionColours(reinterpret_cast<HWND>(lParam),
                                                                    reinterpret_cast<HDC>(wParam)));
        case kServeRequestsMessage:
            ServePendingRequests();
            return TRUE;
        case WM_UPDATE_VIEW:
            if (handlers_.updateView && !ended_) handlers_.updateView();
            SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT, 0);
            return TRUE;
    }
    return FALSE;
}

void Win32Window::OnSysCommand(WPARAM command) {
    if ((command & 0xFFF0) == IDM_ABOUTBOX) RunTemplateDialog(hwnd_, IDD_ABOUTBOX, nullptr);
}
