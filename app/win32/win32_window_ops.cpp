// The window operations of the main window on Win32. Each runs on the UI thread: called there,
// directly; called from another thread, as a synchronous request (see win32_window.h).
// clang-format off: <windows.h> comes before the other Windows headers
#include <windows.h>
// clang-format on
#include <commctrl.h>
#include <shellapi.h>

#include <string>

#include "app/win32/modal_dialog.h"
#include "app/win32/open_file_dialog.h"
#include "app/win32/wide_text.h"
#include "app/win32/win32_window.h"
#include "res/resource.h"

namespace {

// The application's title, the caption of its own message box.
constexpr wchar_t kAppTitle[] = L"TamrekOndrel";

std::u16string WindowText(HWND window) {
    if (!window) return {};
    std::u16string text(GetWindowTextLengthW(window) + 1, u'\0');
    const int length = GetWindowTextW(window, reinterpret_cast<wchar_t*>(text.data()),
                                      static_cast<int>(text.size()));
    text.resize(length > 0 ? length : 0);
    return text;
}

bool IsComboBox(HWND window) {
    wchar_t className[16] = L"";
    return window && GetClassNameW(window, className, 16) &&
           lstrcmpiW(className, WC_COMBOBOXW) == 0;
}

int ListColumnCount(HWND list) {
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    return header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

bool InsertListColumn(HWND list, int column, const std::u16string& heading, int width) {
    LVCOLUMNW lvColumn{};
    lvColumn.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    lvColumn.fmt = LVCFMT_CENTER;
    lvColumn.cx = width;
    lvColumn.pszText = const_cast<wchar_t*>(AsWide(heading));
    lvColumn.iSubItem = column;
    return SendMessageW(list, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&lvColumn)) >= 0;
}

}  // namespace

bool Win32Window::OnUiThread() const {
    return GetCurrentThreadId() == uiThread_;
}

template <typename R, typename Work>
R Win32Window::Serve(R neutral, Work work) {
    if (OnUiThread()) return hwnd_ && !requests_.IsClosed() ? work() : neutral;
    R result = neutral;
    requests_.RunAndWait([&] {
        if (hwnd_) result = work();
    });
    return result;
}

template <typename Work>
void Win32Window::Serve(Work work) {
    if (OnUiThread()) {
        if (hwnd_ && !requests_.IsClosed()) work();
        return;
    }
    requests_.RunAndWait([&] {
        if (hwnd_) work();
    });
}

HWND Win32Window::Control(int id) const {
    return hwnd_ && id != kNoId ? GetDlgItem(hwnd_, id) : nullptr;
}

std::u16string Win32Window::GetText(int id) {
    return Serve(std::u16string(), [&] { return WindowText(Control(id)); });
}

void Win32Window::SetText(int id, const std::u16string& text) {
    Serve([&] {
        HWND control = Control(id);
        if (!control) return;
        SetWindowTextW(control, AsWide(text));
        extras_.UpdateTooltip(control, text);
    });
}

void Win32Window::SetInt(int id, int value) {
    const std::string digits = std::to_string(value);
    SetText(id, std::u16string(digits.begin(), digits.end()));
}

bool Win32Window::IsChecked(int id) {
    return Serve(false, [&] {
        HWND control = Control(id);
        return control && SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
    });
}

void Win32Window::SetChecked(int id, bool checked) {
    Serve([&] {
        if (HWND control = Control(id))
            SendMessageW(control, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    });
}

void Win32Window::Enable(int id, bool enabled) {
    Serve([&] {
        if (HWND control = Control(id)) EnableWindow(control, enabled);
    });
}

void Win32Window::EnableAfter(int id, int milliseconds) {
    Serve([&] {
        // A timer of the window named by the control's ID; WM_TIMER enables the control. The
        // caller does not wait, and the timer goes with the window.
        if (Control(id)) SetTimer(hwnd_, static_cast<UINT_PTR>(id), milliseconds, nullptr);
    });
}

void Win32Window::Hide(int id) {
    Serve([&] {
        if (HWND control = Control(id)) ShowWindow(control, SW_HIDE);
    });
}

int Win32Window::ComboCount(int id) {
    return Serve(0, [&] {
        HWND combo = Control(id);
        if (!IsComboBox(combo)) return 0;
        const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
        return count > 0 ? static_cast<int>(count) : 0;
    });
}

std::u16string Win32Window::ComboText(int id, int index) {
    return Serve(std::u16string(), [&]() -> std::u16string {
        HWND combo = Control(id);
        if (!IsComboBox(combo)) return {};
        const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, index, 0);
        if (length == CB_ERR || index < 0) return {};
        std::u16string text(length + 1, u'\0');
        const LRESULT copied =
            SendMessageW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
        text.resize(copied > 0 ? copied : 0);
        return text;
    });
}

void Win32Window::ComboInsert(int id, int index, const std::u16string& text) {
    Serve([&] {
        HWND combo = Control(id);
        if (!IsComboBox(combo)) return;
        const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
        if (index < 0 || index > count) index = count;
        // Inserting selects nothing and leaves the edit field as it is.
        SendMessageW(combo, CB_INSERTSTRING, index, reinterpret_cast<LPARAM>(AsWide(text)));
    });
}

void Win32Window::ComboDelete(int id, int index) {
    Serve([&] {
        HWND combo = Control(id);
        if (!IsComboBox(combo)) return;
        const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
        if (index < 0 || index >= count) return;
        // Deleting the selected entry leaves none selected, not its neighbour.
        const bool wasSelected = SendMessageW(combo, CB_GETCURSEL, 0, 0) == index;
        SendMessageW(combo, CB_DELETESTRING, index, 0);
        if (wasSelected) SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    });
}

int Win32Window::ComboSelected(int id) {
    return Serve(-1, [&] {
        HWND combo = Control(id);
        if (!IsComboBox(combo)) return -1;
        const LRESULT selected = SendMessageW(combo, CB_GETCURSEL, 0, 0);
        return selected == CB_ERR ? -1 : static_cast<int>(selected);
    });
}

void Win32Window::ListInsertColumn(int id, int column, const std::u16string& heading,
                                   int widthPixels) {
    Serve([&] {
        HWND list = Control(id);
        if (!list) return;
        const int count = ListColumnCount(list);
        if (column < 0 || column > count) column = count;
        if (column != 0) {
            InsertListColumn(list, column, heading, widthPixels);
            return;
        }
        // The list view keeps its first column left-aligned whatever it is given: the column
        // goes in second, and the placeholder before it out again.
        if (!InsertListColumn(list, 0, u"", 0)) return;
        InsertListColumn(list, 1, heading, widthPixels);
        SendMessageW(list, LVM_DELETECOLUMN, 0, 0);
    });
}

void Win32Window::ListInsertRow(int id, int row, const std::vector<std::u16string>& cells) {
    Serve([&] {
        HWND list = Control(id);
        if (!list) return;
        const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        if (row < 0 || row > count) row = count;
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = row;
        item.pszText = const_cast<wchar_t*>(cells.empty() ? L"" : AsWide(cells[0]));
        const int inserted = static_cast<int>(
            SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        if (inserted < 0) return;
        // Cells beyond the list's columns are dropped, as a report list does.
        const int columns = ListColumnCount(list);
        for (int column = 1; column < columns && column < static_cast<int>(cells.size());
             ++column) {
            LVITEMW cell{};
            cell.iSubItem = column;
            cell.pszText = const_cast<wchar_t*>(AsWide(cells[column]));
            SendMessageW(list, LVM_SETITEMTEXTW, inserted, reinterpret_cast<LPARAM>(&cell));
        }
    });
}

void Win32Window::ListDeleteAll(int id) {
    Serve([&] {
        if (HWND list = Control(id)) SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    });
}

void Win32Window::MessageBox(const std::u16string& text) {
    // On the calling thread, system-modal and without owner: a background thread's box leaves
    // the window serving the operator and other requests. None once the window has ended.
    if (ended_ || requests_.IsClosed()) return;
    boxes_.Show([&] { ShowSystemModalMessage(text); });
}

void Win32Window::AppMessageBox(const std::u16string& text) {
    Serve([&] {
        if (!ended_) MessageBoxW(hwnd_, AsWide(text), kAppTitle, MB_OK | MB_ICONEXCLAMATION);
    });
}

std::u16string Win32Window::OpenFileDialog(const std::u16string& filter) {
    return Serve(std::u16string(), [&] { return ShowOpenFileDialog(hwnd_, filter); });
}

int Win32Window::RunModalDialog(int templateId, DialogLogic* logic) {
    return Serve(int(IDCANCEL), [&] { return RunTemplateDialog(hwnd_, templateId, logic); });
}

void Win32Window::OpenUrl(const std::u16string& url) {
    // The default browser's business; the result is not examined.
    Serve([&] { ShellExecuteW(nullptr, nullptr, AsWide(url), nullptr, nullptr, SW_SHOWNORMAL); });
}

void Win32Window::RunOnUiThread(const std::function<void()>& work) {
    Serve([&] { work(); });
}

void Win32Window::PostUpdateView() {
    // Only ever posted, from whichever thread; dropped once the window is gone.
    requests_.IfOpen([this] { PostMessageW(hwnd_, WM_UPDATE_VIEW, 0, 0); });
}

void Win32Window::ServePendingRequests() {
    if (OnUiThread()) requests_.ServePending();
}
