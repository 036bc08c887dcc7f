// The window operations of the Win32 main window on its controls, called on the UI thread.
// clang-format off: <windows.h> comes before the other Windows headers
#include <windows.h>
// clang-format on
#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/win32/wide_text.h"
#include "app/win32/win32_window.h"
#include "res/resource.h"
#include "tests/win32/win32_test_support.h"

namespace {

class WindowOps : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(window_.Create());
        window_.Show();
        hwnd_ = window_.Handle();
    }
    HWND Item(int id) const { return GetDlgItem(hwnd_, id); }
    std::vector<std::u16string> ComboEntries(int id) {
        std::vector<std::u16string> entries;
        for (int i = 0; i < window_.ComboCount(id); ++i)
            entries.push_back(window_.ComboText(id, i));
        return entries;
    }

    Win32Window window_;
    HWND hwnd_ = nullptr;
};

TEST_F(WindowOps, TextsOfEveryKindOfControlByTheirId) {
    struct Case {
        int id;
        std::u16string text;
    };
    const Case cases[] = {
        {IDC_SEED, u"JBSWY3DPEHPK3PXP"},       // edit
        {IDC_SERIAL, u"A&B 1234567"},          // label: "&" is no mnemonic
        {IDC_BURN_SEED, u"Stop"},              // push button
        {IDC_SAVE_CSV, u"save as CSV* file"},  // check box
        {IDC_UTC_TIME, u"2026/12/12/21/30/00"},
        {IDC_READERS, u"typed reader"},  // the combo box's edit field
        {IDC_STATUS, u"ünïcödé ✓ 🔥"},    // a hidden label
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        window_.SetText(c.id, c.text);
        EXPECT_EQ(window_.GetText(c.id), c.text);
        EXPECT_EQ(TextOf(Item(c.id)), Utf16ToUtf8(c.text));
    }
    window_.SetInt(IDC_TOTAL, 0);
    EXPECT_EQ(TextOf(Item(IDC_TOTAL)), "0");
    window_.SetInt(IDC_FAIL, -2147483647 - 1);
    EXPECT_EQ(TextOf(Item(IDC_FAIL)), "-2147483648");
    // A control the window does not have: nothing happens, the text is empty.
    window_.SetText(4242, u"x");
    EXPECT_EQ(window_.GetText(4242), u"");
}

TEST_F(WindowOps, CheckEnableAndHide) {
    window_.SetChecked(IDC_SAVE_CSV, true);
    EXPECT_TRUE(window_.IsChecked(IDC_SAVE_CSV));
    EXPECT_EQ(SendMessageW(Item(IDC_SAVE_CSV), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_FALSE(window_.IsChecked(IDC_RANDOM_AFTER_BURN));
    window_.SetChecked(IDC_SAVE_CSV, false);
    EXPECT_FALSE(window_.IsChecked(IDC_SAVE_CSV));
    EXPECT_FALSE(window_.IsChecked(IDC_SEED));  // not a check box

    window_.Enable(IDC_CSV_NAME, true);
    EXPECT_TRUE(IsWindowEnabled(Item(IDC_CSV_NAME)));
    window_.Enable(IDC_BURN_SEED, false);
    EXPECT_FALSE(IsWindowEnabled(Item(IDC_BURN_SEED)));

    window_.Hide(IDC_SEAL);
    EXPECT_FALSE(IsWindowVisible(Item(IDC_SEAL)));
}

TEST_F(WindowOps, EnableAfterEnablesOnceTheTimerHasRunWithoutHoldingTheCaller) {
    window_.Enable(IDC_BURN_SEED, false);
    window_.EnableAfter(IDC_BURN_SEED, 100);
    EXPECT_FALSE(IsWindowEnabled(Item(IDC_BURN_SEED)));
    EXPECT_TRUE(PumpUntil([&] { return IsWindowEnabled(Item(IDC_BURN_SEED)) != FALSE; }));
}

TEST_F(WindowOps, ComboEntriesKeepTheirOrderAndSelection) {
    const int id = IDC_READERS;
    EXPECT_EQ(window_.ComboCount(id), 0);
    EXPECT_EQ(window_.ComboSelected(id), -1);
    window_.ComboInsert(id, 0, u"Reader B");
    window_.ComboInsert(id, 0, u"Reader A");
    window_.ComboInsert(id, 99, u"Reader C");  // past the end: appended
    window_.ComboInsert(id, 1, u"Reader 0");   // no sorting
    EXPECT_EQ(ComboEntries(id),
              (std::vector<std::u16string>{u"Reader A", u"Reader 0", u"Reader B", u"Reader C"}));
    EXPECT_EQ(window_.ComboSelected(id), -1);  // inserting selects nothing
    EXPECT_EQ(window_.ComboText(id, 4), u"");
    EXPECT_EQ(window_.ComboText(id, -1), u"");

    // The operator picks "Reader B"; deleting another entry keeps it, deleting it leaves none.
    SendMessageW(Item(id), CB_SETCURSEL, 2, 0);
    EXPECT_EQ(window_.ComboSelected(id), 2);
    window_.ComboDelete(id, 0);
    EXPECT_EQ(window_.ComboSelected(id), 1);
    EXPECT_EQ(window_.ComboText(id, 1), u"Reader B");
    window_.ComboDelete(id, 7);  // no such entry
    EXPECT_EQ(window_.ComboCount(id), 3);
    window_.ComboDelete(id, 1);
    EXPECT_EQ(window_.ComboSelected(id), -1);
    EXPECT_EQ(ComboEntries(id), (std::vector<std::u16string>{u"Reader 0", u"Reader C"}));

    // Typing into the field ends a selection.
    SendMessageW(Item(id), CB_SETCURSEL, 1, 0);
    ASSERT_EQ(window_.ComboSelected(id), 1);
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetComboBoxInfo(Item(id), &info));
    const int end = GetWindowTextLengthW(info.hwndItem);
    SendMessageW(info.hwndItem, EM_SETSEL, end, end);
    SendMessageW(info.hwndItem, WM_CHAR, L'x', 0);
    EXPECT_EQ(window_.ComboSelected(id), -1);
    EXPECT_EQ(window_.GetText(id), u"Reader Cx");  // the field keeps what was typed

    // Controls that are no combo box have no entries.
    window_.ComboInsert(IDC_SEED, 0, u"x");
    EXPECT_EQ(window_.ComboCount(IDC_SEED), 0);
    EXPECT_EQ(window_.ComboSelected(IDC_SEED), -1);
}

TEST_F(WindowOps, ListColumnsCentredAndRowsByPosition) {
    const HWND list = Item(IDC_LOG_LIST);
    EXPECT_TRUE((GetWindowLongPtrW(list, GWL_STYLE) & LVS_TYPEMASK) == LVS_REPORT);
    window_.ListInsertColumn(IDC_LOG_LIST, 0, u"Serial Number", 280);
    window_.ListInsertColumn(IDC_LOG_LIST, 1, u"State", 180);
    struct Column {
        const wchar_t* heading;
        int width;
    };
    const Column columns[] = {{L"Serial Number", 280}, {L"State", 180}};
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    ASSERT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        wchar_t heading[64] = L"";
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
        column.pszText = heading;
        column.cchTextMax = 64;
        ASSERT_TRUE(SendMessageW(list, LVM_GETCOLUMNW, i, reinterpret_cast<LPARAM>(&column)));
        EXPECT_STREQ(heading, columns[i].heading);
        EXPECT_EQ(column.cx, columns[i].width);
        EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_CENTER);
    }

    // Newest on top, as the burn records insert them; cells beyond the columns are dropped.
    window_.ListInsertRow(IDC_LOG_LIST, 0, {u"1001", u"Successful operation"});
    window_.ListInsertRow(IDC_LOG_LIST, 0, {u"1002", u"Operation failed", u"extra"});
    window_.ListInsertRow(IDC_LOG_LIST, 99, {u"1003"});  // past the end: appended
    ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(ListCell(list, 0, 0), "1002");
    EXPECT_EQ(ListCell(list, 0, 1), "Operation failed");
    EXPECT_EQ(ListCell(list, 1, 0), "1001");
    EXPECT_EQ(ListCell(list, 1, 1), "Successful operation");
    EXPECT_EQ(ListCell(list, 2, 0), "1003");
    EXPECT_EQ(ListCell(list, 2, 1), "");

    window_.ListDeleteAll(IDC_LOG_LIST);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 2);  // the columns stay
}

TEST_F(WindowOps, ListWithoutColumnsStillTakesRows) {
    // Without the token library the list gets no columns; the records still add rows.
    window_.ListInsertRow(IDC_LOG_LIST, 0, {u"1001", u"Operation failed"});
    EXPECT_EQ(SendMessageW(Item(IDC_LOG_LIST), LVM_GETITEMCOUNT, 0, 0), 1);
}

TEST_F(WindowOps, LongSerialEndsInAnEllipsisAndItsTooltipShowsItWhole) {
    EXPECT_TRUE(GetWindowLongPtrW(Item(IDC_SERIAL), GWL_STYLE) & SS_ENDELLIPSIS);
    const std::u16string serial(80, u'9');
    window_.SetText(IDC_SERIAL, serial);
    EXPECT_EQ(window_.GetText(IDC_SERIAL), serial);  // the label keeps the whole text
    HWND tooltip = nullptr;
    for (HWND window = GetWindow(GetDesktopWindow(), GW_CHILD); window;
         window = GetWindow(window, GW_HWNDNEXT))
        if (GetWindow(window, GW_OWNER) == hwnd_ && ClassOf(window) == "tooltips_class32")
            tooltip = window;
    ASSERT_NE(tooltip, nullptr);
    wchar_t text[128] = L"";
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = hwnd_;
    tool.uId = reinterpret_cast<UINT_PTR>(Item(IDC_SERIAL));
    tool.lpszText = text;
    SendMessageW(tooltip, TTM_GETTEXTW, 128, reinterpret_cast<LPARAM>(&tool));
    EXPECT_EQ(Utf16ToUtf8(FromWide(text, wcslen(text))), Utf16ToUtf8(serial));
}

}  // namespace
