// The about box and the key dialog: built from their templates, and how they end.
// clang-format off: <windows.h> comes before the other Windows headers
#include <windows.h>
// clang-format on
#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "app/win32/modal_dialog.h"
#include "app/win32/wide_text.h"
#include "app/win32/win32_window.h"
#include "res/resource.h"
#include "res/templates.h"
#include "tests/win32/win32_test_support.h"

namespace {

// Every control of the dialog as its template says: ID, text, visibility, place and size.
void ExpectBuiltFromTemplate(HWND dialog, const DialogTemplate& dialogTemplate) {
    EXPECT_EQ(TextOf(dialog), dialogTemplate.title);
    size_t index = 0;
    for (HWND child = GetWindow(dialog, GW_CHILD); child;
         child = GetWindow(child, GW_HWNDNEXT), ++index) {
        ASSERT_LT(index, dialogTemplate.controls.size());
        const ControlTemplate& control = dialogTemplate.controls[index];
        SCOPED_TRACE(std::string("control ") + std::to_string(index) + " \"" + control.text + "\"");
        EXPECT_EQ(GetDlgCtrlID(child), control.id);
        EXPECT_EQ(IsWindowVisible(child) != FALSE, !(control.style & kHidden));
        RECT wanted{control.x, control.y, control.width, control.height};
        MapDialogRect(dialog, &wanted);
        RECT actual;
        GetWindowRect(child, &actual);
        MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&actual), 2);
        EXPECT_EQ(actual.left, wanted.left);
        EXPECT_EQ(actual.top, wanted.top);
        if (control.kind == ControlKind::Icon) {
            // The icon shows at its natural size.
            EXPECT_NE(SendMessageW(child, STM_GETICON, 0, 0), 0);
            continue;
        }
        EXPECT_EQ(TextOf(child), control.text);
        EXPECT_EQ(actual.right - actual.left, wanted.right);
        EXPECT_EQ(actual.bottom - actual.top, wanted.bottom);
        if (control.maxLength > 0) {
            EXPECT_EQ(SendMessageW(child, EM_GETLIMITTEXT, 0, 0), control.maxLength);
        }
    }
    EXPECT_EQ(index, dialogTemplate.controls.size());
}

// A key dialog's logic: records the commands, and ends the dialog as accepted on IDOK.
class RecordingLogic : public ondrel_u16::DialogLogic {
  public:
    void OnCommand(int id, ondrel_u16::DialogWindow& dialog) override {
        commands.push_back(id);
        if (id == IDOK) {
            text = dialog.GetText(IDC_KEY_EDIT);
            dialog.EndDialog(IDOK);
        }
    }
    std::vector<int> commands;
    std::u16string text = u"unread";
};

struct EndCase {
    const char* name;
    UINT message;  // to the focused control (keys) or to the dialog
    WPARAM wParam;
    int result;
    std::vector<int> commands;  // seen by the key dialog's logic
};

const EndCase kEndCases[] = {
    {"Enter", WM_KEYDOWN, VK_RETURN, IDOK, {IDOK}},
    {"Escape", WM_KEYDOWN, VK_ESCAPE, IDCANCEL, {}},
    {"close box", WM_SYSCOMMAND, SC_CLOSE, IDCANCEL, {}},
};

class ModalDialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(window_.Create());
        window_.Show();
    }
    // Runs the dialog, checks its controls once it is open, then sends the case's message.
    int RunAndEnd(int templateId, ondrel_u16::DialogLogic* logic, const EndCase& end) {
        const DialogTemplate& dialogTemplate = *FindDialogTemplate(templateId);
        RepeatInModalLoop([&] {
            HWND dialog = FindTopLevel(dialogTemplate.title, GetCurrentThreadId());
            if (!dialog) return false;
            EXPECT_EQ(GetWindow(dialog, GW_OWNER), window_.Handle());
            ExpectBuiltFromTemplate(dialog, dialogTemplate);
            if (end.message == WM_SYSCOMMAND)
                PostMessageW(dialog, end.message, end.wParam, 0);
            else
                PostMessageW(GetFocus() ? GetFocus() : dialog, end.message, end.wParam, 0);
            return true;
        });
        return window_.RunModalDialog(templateId, logic);
    }
    Win32Window window_;
};

TEST_F(ModalDialogs, AboutBoxEndsByEnterThroughItsOkOrAsCancelled) {
    for (const EndCase& end : kEndCases) {
        SCOPED_TRACE(end.name);
        EXPECT_EQ(RunAndEnd(IDD_ABOUTBOX, nullptr, end), end.result);
    }
}

TEST_F(ModalDialogs, KeyDialogGivesEnterToItsLogicAndCancelsWithoutIt) {
    for (const EndCase& end : kEndCases) {
        SCOPED_TRACE(end.name);
        RecordingLogic logic;
        EXPECT_EQ(RunAndEnd(IDD_INPUT_CUSTOMER_KEY, &logic, end), end.result);
        EXPECT_EQ(logic.commands, end.commands);
        if (!end.commands.empty()) {
            EXPECT_EQ(logic.text, u"");  // the hidden, empty key field
        }
    }
}

TEST_F(ModalDialogs, KeyDialogLogicWorksOnItsFieldAndKeepsItOpenUntilItEndsIt) {
    // The logic normalises the field and refuses a short key first; a second Enter accepts.
    class Normalising : public ondrel_u16::DialogLogic {
      public:
        void OnCommand(int id, ondrel_u16::DialogWindow& dialog) override {
            if (id != IDOK) return;
            dialog.SetText(IDC_KEY_EDIT, u"00112233445566778899AABBCCDDEEFF");
            if (++presses == 2) dialog.EndDialog(IDOK);
        }
        int presses = 0;
    } logic;
    HWND seen = nullptr;
    RepeatInModalLoop([&] {
        HWND dialog = FindTopLevel("About Ondrel", GetCurrentThreadId());
        if (!dialog) return false;
        if (!seen) {
            seen = dialog;
            PostMessageW(GetFocus() ? GetFocus() : dialog, WM_KEYDOWN, VK_RETURN, 0);
            return false;
        }
        if (logic.presses != 1) return false;
        EXPECT_EQ(TextOf(GetDlgItem(dialog, IDC_KEY_EDIT)), "00112233445566778899AABBCCDDEEFF");
        PostMessageW(GetFocus() ? GetFocus() : dialog, WM_KEYDOWN, VK_RETURN, 0);
        return true;
    });
    EXPECT_EQ(window_.RunModalDialog(IDD_INPUT_CUSTOMER_KEY, &logic), IDOK);
    EXPECT_EQ(logic.presses, 2);
    EXPECT_EQ(window_.RunModalDialog(4242, nullptr), IDCANCEL);  // no such template
}

}  // namespace

namespace {

TEST_F(ModalDialogs, AppMessageBoxAndOpenFileDialogBelongToTheWindow) {
    // From a background thread as well: both run on the UI thread, owned by the main window.
    struct Seen {
        HWND owner = nullptr;
        DWORD thread = 0;
    };
    Seen box, open;
    RepeatInModalLoop([&] {
        HWND found = FindTopLevel("TamrekOndrel");
        if (!found) return false;
        box = {GetWindow(found, GW_OWNER), GetWindowThreadProcessId(found, nullptr)};
        PostMessageW(found, WM_COMMAND, IDOK, 0);
        return true;
    });
    std::atomic<bool> done{false};
    std::thread burn([&] {
        window_.AppMessageBox(u"Seed too short");
        done = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return done.load(); }));
    burn.join();
    EXPECT_EQ(box.owner, window_.Handle());
    EXPECT_EQ(box.thread, GetCurrentThreadId());

    RepeatInModalLoop([&] {
        HWND found = FindTopLevel("Open", GetCurrentThreadId());
        if (!found) return false;
        open = {GetWindow(found, GW_OWNER), GetWindowThreadProcessId(found, nullptr)};
        PostMessageW(found, WM_COMMAND, IDCANCEL, 0);
        return true;
    });
    EXPECT_EQ(window_.OpenFileDialog(u"Txt Files (*.txt)|*.txt|All Files (*.*)|*.*||"), u"");
    EXPECT_EQ(open.owner, window_.Handle());
}

}  // namespace
