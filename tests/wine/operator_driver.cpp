// Plays the operator of TamrekOndrel.exe from outside, through its controls by ID, as the end-to-
// end test under Wine needs: starts the program in the current folder, picks the first reader,
// presses Connect and answers "Successful operation!", types the seed, ticks the CSV file, presses
// BURN SEED and waits until the counters show one successful burn, then closes the window and
// waits for the program to end. Exit status 0 when every step went as an operator expects it.
//   operator_driver TamrekOndrel.exe SEED
// clang-format off: <windows.h> comes before the other Windows headers
#include <windows.h>
// clang-format on
#include <commctrl.h>

#include <cstdio>
#include <functional>
#include <string>

#include "res/resource.h"

namespace {

DWORD g_processId = 0;
HWND g_main = nullptr;

bool WaitFor(const std::function<bool()>& done, int seconds) {
    for (int waited = 0; waited < seconds * 10; ++waited) {
        if (done()) return true;
        Sleep(100);
    }
    return done();
}

std::wstring Text(HWND window) {
    wchar_t text[512] = L"";
    // WM_GETTEXT is carried across processes, GetWindowTextW is not for other processes' controls.
    SendMessageW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text));
    return text;
}

std::wstring ControlText(int id) {
    return Text(GetDlgItem(g_main, id));
}

// The program's top-level windows: its main window has the readers' combo box.
BOOL CALLBACK FindMain(HWND window, LPARAM) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == g_processId && GetDlgItem(window, IDC_READERS)) {
        g_main = window;
        return FALSE;
    }
    return TRUE;
}

// A message box of the program: a dialog of its process other than the main window.
HWND g_box = nullptr;
BOOL CALLBACK FindBox(HWND window, LPARAM) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t className[16] = L"";
    GetClassNameW(window, className, 16);
    if (owner == g_processId && window != g_main && IsWindowVisible(window) &&
        lstrcmpW(className, L"#32770") == 0) {
        g_box = window;
        return FALSE;
    }
    return TRUE;
}

HWND MessageBoxShown() {
    g_box = nullptr;
    EnumWindows(&FindBox, 0);
    return g_box;
}

// The text of a message box: its static control, ID 0xFFFF.
std::wstring BoxText(HWND box) {
    return Text(GetDlgItem(box, 0xFFFF));
}

void Click(int id) {
    // Posted: a button whose handler opens a message box would hold a sent message until answered.
    PostMessageW(GetDlgItem(g_main, id), BM_CLICK, 0, 0);
}

int Fail(const char* step) {
    std::fprintf(stderr, "operator_driver: %s\n", step);
    if (HWND box = MessageBoxShown())
        std::fprintf(stderr, "operator_driver: a message box says \"%ls\"\n", BoxText(box).c_str());
    return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return Fail("usage: operator_driver TamrekOndrel.exe SEED");
    std::wstring commandLine = L"\"" + std::wstring(argv[1]) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(argv[1], commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return Fail("the program did not start");
    CloseHandle(process.hThread);
    g_processId = process.dwProcessId;
    const auto finish = [&](int status) {
        if (status != 0) TerminateProcess(process.hProcess, 2);
        CloseHandle(process.hProcess);
        return status;
    };

    if (!WaitFor([] { return EnumWindows(&FindMain, 0), g_main != nullptr; }, 60))
        return finish(Fail("no main window"));
    if (MessageBoxShown()) return finish(Fail("a message box at start-up"));

    // The reader monitor fills the combo box; the bench lays the token on the first reader.
    HWND readers = GetDlgItem(g_main, IDC_READERS);
    if (!WaitFor([&] { return SendMessageW(readers, CB_GETCOUNT, 0, 0) > 0; }, 30))
        return finish(Fail("no reader listed"));
    SendMessageW(readers, CB_SETCURSEL, 0, 0);

    Click(IDC_CONNECT);
    HWND box = nullptr;
    if (!WaitFor([&] { return (box = MessageBoxShown()) != nullptr; }, 30))
        return finish(Fail("Connect showed no message"));
    if (BoxText(box) != L"Successful operation!") return finish(Fail("Connect did not succeed"));
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    if (!WaitFor([] { return MessageBoxShown() == nullptr; }, 10))
        return finish(Fail("the message box stayed"));
    // The watch loop reads the token: its serial number shows.
    if (!WaitFor([] { return !ControlText(IDC_SERIAL).empty(); }, 30))
        return finish(Fail("no serial number read"));

    SendMessageW(GetDlgItem(g_main, IDC_SEED), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[2]));
    Click(IDC_SAVE_CSV);
    if (!WaitFor(
            [] {
                return SendMessageW(GetDlgItem(g_main, IDC_SAVE_CSV), BM_GETCHECK, 0, 0) ==
                       BST_CHECKED;
            },
            10))
        return finish(Fail("the CSV box is not ticked"));
    Click(IDC_BURN_SEED);
    if (!WaitFor([] { return ControlText(IDC_TOTAL) == L"1" || MessageBoxShown(); }, 60))
        return finish(Fail("no burn counted"));
    if (ControlText(IDC_SUCCESS) != L"1" || ControlText(IDC_FAIL) != L"0")
        return finish(Fail("the burn failed"));
    if (SendMessageW(GetDlgItem(g_main, IDC_LOG_LIST), LVM_GETITEMCOUNT, 0, 0) != 1)
        return finish(Fail("no row in the log list"));

    // Escape ends the window; the program stops its loops, closes its files and ends.
    PostMessageW(g_main, WM_COMMAND, IDCANCEL, 0);
    if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0)
        return finish(Fail("the program did not end"));
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    if (exitCode != 0) return finish(Fail("the program ended with a failure"));
    std::printf("operator_driver: one seed burnt through the window\n");
    return finish(0);
}
