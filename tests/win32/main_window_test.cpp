// The Win32 main window as built from its template: the table of its controls, its frame and
// menus, and the keys that end it.
// clang-format off: <windows.h> comes before the other Windows headers
#include <windows.h>
// clang-format on
#include <commctrl.h>
#include <gtest/gtest.h>

#include <vector>

#include "app/win32/win32_window.h"
#include "res/resource.h"
#include "tests/win32/win32_test_support.h"

namespace {

class MainWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(window_.Create());
        window_.Show();
        hwnd_ = window_.Handle();
    }

    std::vector<int> commands_;
    Win32Window window_{{[this](int id) { commands_.push_back(id); }, nullptr}};
    HWND hwnd_ = nullptr;
};

TEST_F(MainWindow, OpensWithEveryControlAsTheTableSays) {
    Win32MainWindowAdapter adapter(hwnd_);
    window_table::ExpectMainWindowAsOpened(adapter, window_table::StartUp::NotRun);
}

TEST_F(MainWindow, FrameHasTitleIconsTaskBarEntryAndTheTemplatesClientSize) {
    EXPECT_EQ(TextOf(hwnd_), "TAMREK Ondrel 0.0.1β");
    EXPECT_NE(SendMessageW(hwnd_, WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_NE(SendMessageW(hwnd_, WM_GETICON, ICON_SMALL, 0), 0);
    const LONG_PTR style = GetWindowLongPtrW(hwnd_, GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_TRUE(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE) & WS_EX_APPWINDOW);
    // The menu bar sits above the template's client area, not in it.
    RECT client;
    GetClientRect(hwnd_, &client);
    RECT wanted{0, 0, 395, 398};
    MapDialogRect(hwnd_, &wanted);
    EXPECT_EQ(client.right, wanted.right);
    EXPECT_EQ(client.bottom, wanted.bottom);
}

TEST_F(MainWindow, CaptionLabelsShowTheirFontAndColours) {
    for (int id : {IDC_LOG_CAPTION, IDC_CLOCK_CAPTION}) {
        SCOPED_TRACE(id);
        HWND caption = GetDlgItem(hwnd_, id);
        LOGFONTW font{};
        ASSERT_TRUE(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(caption, WM_GETFONT, 0, 0)),
                               sizeof font, &font));
        EXPECT_STREQ(font.lfFaceName, L"Tahoma");
        EXPECT_EQ(font.lfCharSet, ANSI_CHARSET);
        HDC dc = GetDC(caption);
        EXPECT_NE(SendMessageW(hwnd_, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                               reinterpret_cast<LPARAM>(caption)),
                  0);
        EXPECT_EQ(GetBkColor(dc), RGB(240, 240, 240));
        EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
        ReleaseDC(caption, dc);
    }
}

TEST_F(MainWindow, MenuBarCommandGoesToTheOwner) {
    HMENU bar = GetMenu(hwnd_);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(GetMenuItemCount(bar), 1);
    wchar_t text[64] = L"";
    GetMenuStringW(bar, 0, text, 64, MF_BYPOSITION);
    EXPECT_STREQ(text, L"About");
    HMENU popup = GetSubMenu(bar, 0);
    ASSERT_EQ(GetMenuItemCount(popup), 1);
    EXPECT_EQ(GetMenuItemID(popup, 0), static_cast<UINT>(ID_ABOUT_ONDREL));
    GetMenuStringW(popup, 0, text, 64, MF_BYPOSITION);
    EXPECT_STREQ(text, L"About Ondrel");

    PostMessageW(hwnd_, WM_COMMAND, MAKEWPARAM(ID_ABOUT_ONDREL, 0), 0);
    EXPECT_TRUE(PumpUntil([&] { return !commands_.empty(); }));
    EXPECT_EQ(commands_, std::vector<int>{ID_ABOUT_ONDREL});
    EXPECT_FALSE(window_.Ended());
}

TEST_F(MainWindow, SystemMenuAboutItemOpensTheAboutBox) {
    HMENU system = GetSystemMenu(hwnd_, FALSE);
    ASSERT_NE(system, nullptr);
    const int count = GetMenuItemCount(system);
    ASSERT_GE(count, 2);
    EXPECT_EQ(GetMenuItemID(system, count - 1), static_cast<UINT>(IDM_ABOUTBOX));
    wchar_t text[64] = L"";
    GetMenuStringW(system, count - 1, text, 64, MF_BYPOSITION);
    EXPECT_STREQ(text, L"about TAMREK Ondrel");
    MENUITEMINFOW before{};
    before.cbSize = sizeof before;
    before.fMask = MIIM_FTYPE;
    ASSERT_TRUE(GetMenuItemInfoW(system, count - 2, TRUE, &before));
    EXPECT_TRUE(before.fType & MFT_SEPARATOR);

    // The about box opens modally from the command, owned by the main window; Enter closes it
    // through its default button.
    std::string title;
    HWND owner = nullptr;
    RepeatInModalLoop([&] {
        HWND about = FindTopLevel("TAMREK Ondrel");
        if (!about) return false;
        title = TextOf(about);
        owner = GetWindow(about, GW_OWNER);
        PostMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, 0);
        return true;
    });
    SendMessageW(hwnd_, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);  // returns once the box has closed
    EXPECT_EQ(title, "TAMREK Ondrel");
    EXPECT_EQ(owner, hwnd_);
    EXPECT_EQ(FindTopLevel("TAMREK Ondrel"), nullptr);
    EXPECT_FALSE(window_.Ended());
}

// What ends the window, and what does not.
struct KeyCase {
    const char* name;
    int focus;  // control with the focus
    UINT message;
    WPARAM wParam;
    int result;  // of Run: IDOK, IDCANCEL, or kByCommand
    std::vector<int> commands;
};
constexpr int kByCommand = 100;  // the test's owner ends the window on a command

TEST(MainWindowKeys, EnterEscapeAndTheCloseBoxEndTheWindowButtonsDoNot) {
    const KeyCase cases[] = {
        {"Enter in the seed field", IDC_SEED, WM_KEYDOWN, VK_RETURN, IDOK, {}},
        {"Enter in the reader list", IDC_READERS, WM_KEYDOWN, VK_RETURN, IDOK, {}},
        {"Escape", IDC_SEED, WM_KEYDOWN, VK_ESCAPE, IDCANCEL, {}},
        {"close box", IDC_SEED, WM_SYSCOMMAND, SC_CLOSE, IDCANCEL, {}},
        {"Enter on a push button",
         IDC_CLEAR_LOG,
         WM_KEYDOWN,
         VK_RETURN,
         kByCommand,
         {IDC_CLEAR_LOG}},
        {"Space on a check box", IDC_SAVE_CSV, WM_KEYUP, VK_SPACE, kByCommand, {IDC_SAVE_CSV}},
    };
    for (const KeyCase& keyCase : cases) {
        SCOPED_TRACE(keyCase.name);
        std::vector<int> commands;
        Win32Window* current = nullptr;
        Win32Window window({[&](int id) {
                                commands.push_back(id);
                                current->End(kByCommand);
                            },
                            nullptr});
        current = &window;
        ASSERT_TRUE(window.Create());
        window.Show();
        // The focus moves as the Tab key moves it, making a push button the default one.
        SendMessageW(window.Handle(), WM_NEXTDLGCTL,
                     reinterpret_cast<WPARAM>(GetDlgItem(window.Handle(), keyCase.focus)), TRUE);
        HWND target = GetFocus();  // a combo box's edit field, for the combo box
        if (keyCase.message == WM_SYSCOMMAND) {
            PostMessageW(window.Handle(), WM_SYSCOMMAND, keyCase.wParam, 0);
        } else {
            if (keyCase.message == WM_KEYUP) PostMessageW(target, WM_KEYDOWN, keyCase.wParam, 0);
            PostMessageW(target, keyCase.message, keyCase.wParam, 0);
        }
        // A failing case must not hang the test: a thread timer ends the loop after a while.
        static Win32Window* stuck;
        stuck = &window;
        const UINT_PTR guard =
            SetTimer(nullptr, 0, 5000, [](HWND, UINT, UINT_PTR, DWORD) { stuck->End(-1); });
        EXPECT_EQ(window.Run(), keyCase.result);
        KillTimer(nullptr, guard);
        EXPECT_EQ(commands, keyCase.commands);
    }
}

}  // namespace
