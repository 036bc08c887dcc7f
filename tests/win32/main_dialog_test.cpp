// The Windows program's main window joined to the logic: start-up with and without the token
// library, the commands and the refresh, and shut-down after the loops.
// clang-format off: <windows.h> comes before the other Windows headers
#include <windows.h>
// clang-format on
#include <commctrl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "app/win32/main_dialog.h"
#include "burn/burn_procedure.h"
#include "burn/token_clock.h"
#include "loops/loops.h"
#include "res/resource.h"
#include "tests/win32/win32_test_support.h"

namespace {

// The token library as start-up and shut-down see it, recorded.
struct FakeLibrary {
    // How many times start-up called the resolve step.
    int resolves = 0;
    // How many times the unload step ran; the first test needs exactly one.
    int unloads = 0;
    // Decides whether the load step returns a handle or nullptr.
    bool found = true;
    // Records whether the dialog's window was already gone when unload ran.
    bool windowGoneAtUnload = false;
    Win32MainDialog* dialog = nullptr;
    // Only its address is used, as the library handle the load step returns.
    int handle = 0;

    // Returns the load, resolve and unload steps as lambdas that capture this, so the FakeLibrary
    // must outlive the dialog that uses them.
    Win32TokenLibrary Make() {
        return {[this]() -> void* { return found ? &handle : nullptr; },
                [this](void*, TokenApi&) { ++resolves; },
                [this](void*& library) {
                    ++unloads;
                    // `dialog` is set only after the dialog is built; while it is null this stays
                    // false.
                    windowGoneAtUnload = dialog && dialog->window().Handle() == nullptr;
                    // Clearing the handle lets a second shut-down find nothing to unload, which
                    // the first test checks after OnDestroy.
                    library = nullptr;
                }};
    }
};

// Reads the column texts of a list view's header; each wide character is cast to char, so only
// ASCII headings come through unchanged, and a heading is cut at 63 characters.
std::vector<std::string> Headings(HWND list) {
    std::vector<std::string> headings;
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    // A header without items gives a count of 0 and an empty vector, which the start-up without
    // the library expects.
    const int count = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t text[64] = L"";
        HDITEMW item{};
        item.mask = HDI_TEXT;
        item.pszText = text;
        item.cchTextMax = 64;
        SendMessageW(header, HDM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
        headings.push_back(std::string(text, text + lstrlenW(text)));
    }
    return headings;
}

// Start-up's UTC time: 2019-07-05 08:03:09.
std::chrono::sys_seconds StartUpTime() {
    return std::chrono::sys_seconds(std::chrono::seconds(1562313789));
}

// Start-up writes its log file into the working folder: a folder of the test's own.
class MainDialog : public ::testing::Test {
  protected:
    // The process id in the folder's name keeps test processes apart; the fixed clock makes the
    // UTC field and log predictable.
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("ondrel-main-dialog-" + std::to_string(GetCurrentProcessId()));
        std::filesystem::create_directories(folder_);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
        SetUtcClock(&StartUpTime);
    }
    void TearDown() override {
        SetUtcClock(nullptr);
        // The working folder is switched back before removing it, since Windows does not remove a
        // folder that is still a process's current directory; the error_code keeps a failed
        // removal from throwing.
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::filesystem::path folder_, previous_;
};

TEST_F(MainDialog, StartsUpWithTheLibraryAndShutsDownAfterTheLoopsOnce) {
    // The globals start at values start-up does not leave, so the checks can see it set pending to
    // 1 and the total to 0.
    g_readPending = 0;
    g_burnPending = 0;
    g_totalCount = 7;
    FakeLibrary library;
    Win32MainDialog dialog(library.Make());
    library.dialog = &dialog;
    bool seen = false;
    RepeatInModalLoop([&] {
        HWND window = dialog.window().Handle();
        // Returning false until the window is visible lets the checks run only once it is shown.
        if (!window || !IsWindowVisible(window)) return false;
        seen = true;
        EXPECT_EQ(library.resolves, 1);
        EXPECT_EQ(Headings(GetDlgItem(window, IDC_LOG_LIST)),
                  (std::vector<std::string>{"Serial Number", "State"}));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(window, IDC_SEAL)));
        EXPECT_TRUE(
            std::regex_match(TextOf(GetDlgItem(window, IDC_CSV_NAME)), std::regex("[0-9]+\\.csv")));
        EXPECT_EQ(TextOf(GetDlgItem(window, IDC_UTC_TIME)), "2019/07/05/08/03/09");
        EXPECT_EQ(g_readPending.load(), 1);
        EXPECT_EQ(g_burnPending.load(), 1);
        EXPECT_EQ(g_totalCount.load(), 0);
        EXPECT_EQ(library.unloads, 0);
        // OK copies the bound controls back into their members before the window goes.
        SetWindowTextW(GetDlgItem(window, IDC_SERIAL), L"2101234567");
        // Ending with IDOK is what DoModal returns below.
        dialog.window().End(IDOK);
        return true;
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(seen);
    EXPECT_EQ(dialog.dlg().state.m_strSerial.Get(), u"2101234567");
    EXPECT_EQ(library.unloads, 1);
    // Unload ran after the window was destroyed, not while it was still up.
    EXPECT_TRUE(library.windowGoneAtUnload);
    EXPECT_EQ(dialog.dlg().state.m_hTokenLib, nullptr);
    EXPECT_TRUE(std::filesystem::exists(folder_ / "TamrekOndrelLog.txt"));
    // A second shut-down must not unload again, since the handle was cleared at the first.
    dialog.OnDestroy();
    EXPECT_EQ(library.unloads, 1);  // once, not again
}

TEST_F(MainDialog, WithoutTheLibraryReportsItBeforeTheWindowAndSkipsTheRest) {
    g_readPending = 0;
    g_totalCount = 7;
    FakeLibrary library;
    library.found = false;
    Win32MainDialog dialog(library.Make());
    std::string text;
    // Starts true, so the check fails if the box is never found.
    bool windowShownWithTheBox = true;
    // A placeholder that stays if the window never shows, making the empty-headings check fail.
    std::vector<std::string> headings{"not looked at"};
    // One step at a time (the box, then the window): the box comes before the window shows.
    RepeatInModalLoop([&] {
        // An empty text means the box has not been seen yet: the first step looks for it, the
        // second for the window.
        if (text.empty()) {
            HWND box = FindTopLevel("Tamrek Ondrel", GetCurrentThreadId());
            if (!box) return false;
            text = TextOf(GetDlgItem(box, 0xFFFF));
            windowShownWithTheBox = IsWindowVisible(dialog.window().Handle());
            // Closing the box lets start-up go on to show the window; returning false keeps the
            // loop running for the second step.
            PostMessageW(box, WM_COMMAND, IDOK, 0);
            return false;
        }
        HWND window = dialog.window().Handle();
        if (!window || !IsWindowVisible(window)) return false;
        headings = Headings(GetDlgItem(window, IDC_LOG_LIST));
        dialog.window().End(IDCANCEL);
        return true;
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(text, "Load library failed");
    EXPECT_FALSE(windowShownWithTheBox);
    EXPECT_TRUE(headings.empty());
    // No resolve, no change to the read flag or the total, and no unload: without the library
    // start-up skipped everything after the box.
    EXPECT_EQ(library.resolves, 0);
    EXPECT_EQ(g_readPending.load(), 0);
    EXPECT_EQ(g_totalCount.load(), 7);
    EXPECT_EQ(library.unloads, 0);
}

}  // namespace
