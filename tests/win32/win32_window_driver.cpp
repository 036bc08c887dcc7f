// The Win32 main window driven by the shared table of cases: the window opened with start-up run,
// the operator's clicks and keys sent to its controls by ID, message boxes of any thread answered
// from a timer of the UI thread, which runs inside every modal loop.
// clang-format off: <windows.h> comes before the other Windows headers
#include <windows.h>
// clang-format on
#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "app/win32/main_dialog.h"
#include "app/win32/wide_text.h"
#include "burn/token_clock.h"
#include "res/resource.h"
#include "tests/win32/win32_test_support.h"
#include "tests/window_table/main_window_driver.h"

namespace {

using window_table::DialogRun;
using window_table::DialogStep;
using window_table::Key;

WPARAM VirtualKey(Key key) {
    return key == Key::Enter ? VK_RETURN : VK_ESCAPE;
}

// The message boxes of the program: the system-modal one and the application's own.
bool IsMessageBox(HWND window) {
    wchar_t name[16] = L"";
    GetClassNameW(window, name, 16);
    if (lstrcmpW(name, L"#32770") != 0 || !IsWindowVisible(window)) return false;
    const std::string caption = TextOf(window);
    return caption == "Tamrek Ondrel" || caption == "TamrekOndrel";
}

// A dialog that the window owns: the about box or the key dialog while it runs.
BOOL CALLBACK FindOwnedDialog(HWND window, LPARAM search) {
    auto* found = reinterpret_cast<std::pair<HWND, HWND>*>(search);
    wchar_t name[16] = L"";
    GetClassNameW(window, name, 16);
    if (GetWindow(window, GW_OWNER) != found->first || lstrcmpW(name, L"#32770") != 0 ||
        !IsWindowVisible(window) || IsMessageBox(window))
        return TRUE;
    found->second = window;
    return FALSE;
}

BOOL CALLBACK CollectBoxes(HWND window, LPARAM boxes) {
    if (IsMessageBox(window)) reinterpret_cast<std::vector<HWND>*>(boxes)->push_back(window);
    return TRUE;
}

std::vector<HWND> OpenBoxes() {
    std::vector<HWND> boxes;
    EnumWindows(&CollectBoxes, reinterpret_cast<LPARAM>(&boxes));
    return boxes;
}

// A token library that is found and has no entry point: a case sets g_tokenApi for a token.
Win32TokenLibrary FoundLibrary() {
    static int handle;
    return {[]() -> void* { return &handle; }, [](void*, TokenApi& api) { api = {}; },
            [](void*& library) { library = nullptr; }};
}

// Start-up writes its log file into the working folder: a folder of the window's own.
class ScratchFolder {
  public:
    ScratchFolder() {
        static int count = 0;
        folder_ = std::filesystem::temp_directory_path() /
                  ("ondrel-window-table-" + std::to_string(GetCurrentProcessId()) + "-" +
                   std::to_string(++count));
        std::filesystem::create_directories(folder_);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
    }
    ~ScratchFolder() {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

  private:
    std::filesystem::path folder_, previous_;
};

class Win32WindowDriver : public window_table::MainWindowDriver {
  public:
    Win32WindowDriver() {
        SetUtcClock(&window_table::StartUpTime);
        current_ = this;
        EXPECT_TRUE(dialog_.Open());
        hwnd_ = dialog_.window().Handle();
        timer_ = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) {
            if (current_) current_->OnTimer();
        });
    }
    ~Win32WindowDriver() override {
        ShutDown();
        KillTimer(nullptr, timer_);
        current_ = nullptr;
        SetUtcClock(nullptr);
    }

    Dialog& dlg() override { return dialog_.dlg(); }

    void Click(int id) override {
        SendMessageW(Item(id), BM_CLICK, 0, 0);
        Settle();
    }
    void Type(int id, const std::u16string& text) override {
        HWND field = Item(id);
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        if (GetComboBoxInfo(field, &info)) field = info.hwndItem;
        const int end = GetWindowTextLengthW(field);
        SendMessageW(field, EM_SETSEL, end, end);
        for (char16_t unit : text) SendMessageW(field, WM_CHAR, unit, 0);
        Settle();
    }
    void Pick(int id, int index) override {
        // As the list's choice notifies: the selection, then its command to the window.
        SendMessageW(Item(id), CB_SETCURSEL, index, 0);
        SendMessageW(hwnd_, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(Item(id)));
        Settle();
    }
    void Press(int focusId, Key key) override {
        // The focus moves as the Tab key moves it, making a push button the default one.
        SendMessageW(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(focusId)), TRUE);
        PostMessageW(GetFocus(), WM_KEYDOWN, VirtualKey(key), 0);
        Settle();
    }
    void CloseBox() override {
        PostMessageW(hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
        Settle();
    }

    DialogRun RunMenuDialog(int command, const std::vector<DialogStep>& steps) override {
        DialogRun run;
        dialogSteps_ = &steps;
        dialogRun_ = &run;
        dialogWindow_ = nullptr;
        dialogDeadline_ = GetTickCount64() + 10000;
        // The command runs the modal dialog; the steps go in from the timer, inside its loop.
        if (command == IDM_ABOUTBOX)
            SendMessageW(hwnd_, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
        else
            SendMessageW(hwnd_, WM_COMMAND, MAKEWPARAM(command, 0), 0);
        // The last step ended the dialog, and its loop with it, before the timer could look.
        if (stepPending_) run.openAfterStep.push_back(false);
        stepPending_ = false;
        if (dialogWindow_ && IsWindow(dialogWindow_)) {
            ADD_FAILURE() << "the dialog did not end";
        }
        dialogSteps_ = nullptr;
        dialogRun_ = nullptr;
        dialogWindow_ = nullptr;
        return run;
    }

    bool Visible(int id) override { return IsWindowVisible(Item(id)) != FALSE; }
    bool Enabled(int id) override { return IsWindowEnabled(Item(id)) != FALSE; }
    std::vector<std::u16string> ListHeadings(int id) override {
        std::vector<std::u16string> headings;
        HWND header = reinterpret_cast<HWND>(SendMessageW(Item(id), LVM_GETHEADER, 0, 0));
        const int count = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            wchar_t text[64] = L"";
            HDITEMW item{};
            item.mask = HDI_TEXT;
            item.pszText = text;
            item.cchTextMax = 64;
            SendMessageW(header, HDM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
            headings.push_back(FromWide(text, lstrlenW(text)));
        }
        return headings;
    }
    std::vector<std::vector<std::u16string>> ListRows(int id) override {
        HWND list = Item(id);
        const int columns = static_cast<int>(ListHeadings(id).size());
        const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        std::vector<std::vector<std::u16string>> rows(count);
        for (int r = 0; r < count; ++r)
            for (int c = 0; c < std::max(columns, 1); ++c)
                rows[r].push_back(Utf8ToUtf16(ListCell(list, r, c).c_str()));
        return rows;
    }
    int Result() override { return dialog_.window().Ended() ? dialog_.window().Result() : -1; }

    std::vector<std::u16string> AnsweredBoxes() override { return std::move(answered_); }
    bool BoxOpen() override { return !OpenBoxes().empty(); }
    void HoldBoxes(bool hold) override { hold_ = hold; }
    void OnBoxOpen(std::function<void()> act) override { onBoxOpen_ = std::move(act); }

    bool ServeUntil(const std::function<bool()>& done, int milliseconds) override {
        return PumpUntil(done, static_cast<DWORD>(milliseconds));
    }
    void ShutDown() override { dialog_.Close(Result()); }

  private:
    HWND Item(int id) const { return GetDlgItem(hwnd_, id); }
    // Serves what the act posted (keys, the close box) before the case looks.
    void Settle() {
        PumpUntil([] { return HIWORD(GetQueueStatus(QS_POSTMESSAGE | QS_SENDMESSAGE)) == 0; },
                  1000);
    }

    void OnTimer() {
        const std::vector<HWND> boxes = OpenBoxes();
        if (!boxes.empty() && onBoxOpen_) {
            std::function<void()> act = std::move(onBoxOpen_);
            onBoxOpen_ = nullptr;
            act();
            return;
        }
        if (!boxes.empty()) {
            if (hold_) return;
            for (HWND box : boxes)
                if (answeredHandles_.insert(box).second) {
                    answered_.push_back(Utf8ToUtf16(TextOf(GetDlgItem(box, 0xFFFF)).c_str()));
                    PostMessageW(box, WM_COMMAND, IDOK, 0);
                }
            return;
        }
        answeredHandles_.clear();
        if (dialogSteps_) StepInDialog();
    }

    // One step of RunMenuDialog per tick, once the previous one has been served.
    void StepInDialog() {
        if (GetTickCount64() > dialogDeadline_) {
            // A case that fails must not hang: the dialog goes, and the run ends.
            ADD_FAILURE() << "the dialog's steps did not run in time";
            if (dialogWindow_) PostMessageW(dialogWindow_, WM_COMMAND, IDCANCEL, 0);
            dialogSteps_ = nullptr;
            return;
        }
        if (!dialogWindow_) {
            std::pair<HWND, HWND> search{hwnd_, nullptr};
            EnumWindows(&FindOwnedDialog, reinterpret_cast<LPARAM>(&search));
            dialogWindow_ = search.second;
            if (!dialogWindow_) return;
            dialogRun_->title = Utf8ToUtf16(TextOf(dialogWindow_).c_str());
            stepsDone_ = 0;
            stepPending_ = false;
            return;
        }
        const bool open = IsWindow(dialogWindow_) && IsWindowVisible(dialogWindow_);
        if (stepPending_) {
            dialogRun_->openAfterStep.push_back(open);
            stepPending_ = false;
            ++stepsDone_;
        }
        if (!open) return;
        if (stepsDone_ == dialogSteps_->size()) {
            PostMessageW(dialogWindow_, WM_COMMAND, IDCANCEL, 0);  // left open: ended here
            return;
        }
        const DialogStep& step = (*dialogSteps_)[stepsDone_];
        if (step.kind == DialogStep::Type)
            SetDlgItemTextW(dialogWindow_, step.id, AsWide(step.text));
        else
            PostMessageW(GetFocus() ? GetFocus() : dialogWindow_, WM_KEYDOWN, VirtualKey(step.key),
                         0);
        stepPending_ = true;
    }

    static inline Win32WindowDriver* current_ = nullptr;
    ScratchFolder folder_;
    Win32MainDialog dialog_{FoundLibrary()};
    HWND hwnd_ = nullptr;
    UINT_PTR timer_ = 0;
    std::vector<std::u16string> answered_;
    std::set<HWND> answeredHandles_;
    bool hold_ = false;
    std::function<void()> onBoxOpen_;
    const std::vector<DialogStep>* dialogSteps_ = nullptr;
    DialogRun* dialogRun_ = nullptr;
    HWND dialogWindow_ = nullptr;
    ULONGLONG dialogDeadline_ = 0;
    size_t stepsDone_ = 0;
    bool stepPending_ = false;
};

class Win32MainWindow : public ::testing::TestWithParam<window_table::WindowCase> {};

TEST_P(Win32MainWindow, BehavesAsTheTableSays) {
    GetParam().run([] { return std::make_unique<Win32WindowDriver>(); });
}

INSTANTIATE_TEST_SUITE_P(SharedCases, Win32MainWindow,
                         ::testing::ValuesIn(window_table::SharedWindowCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
