// The window operations on the live widgets: they behave as the fake window that the logic's
// tests use, and the boxes and modal dialogs are what the logic expects.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

#include "app/qt/file_filter.h"
#include "app/qt/kestrune_dlg.h"
#include "app/qt/qt_text.h"
#include "res/resource.h"
#include "tests/app/ui_test_support.h"
#include "tests/support/fake_window.h"

namespace {

// One step of a script that runs on the real window and on the fake alike.
using Step = std::function<void(WindowOps& ops, std::function<void(int)> operatorSelects)>;

// Puts the entries and the selection into one string, such as "A,D,E selected -1", so one EXPECT
// compares the real combo box with the fake.
QString ComboState(WindowOps& ops) {
    QStringList entries;
    for (int i = 0; i < ops.ComboCount(IDC_READERS); ++i)
        entries << ToQString(ops.ComboText(IDC_READERS, i));
    return entries.join(QLatin1Char(',')) +
           QStringLiteral(" selected %1").arg(ops.ComboSelected(IDC_READERS));
}

TEST(WindowOps, ComboBoxBehavesAsTheFakeWindowDoes) {
    // Traced: B gives [B]; A at 0 gives [A,B]; D at 99 is appended, giving [A,B,D]; selecting 1
    // picks B. Z at 0 gives [Z,A,B,D] with B, now at 2, still selected. Deleting 7 changes
    // nothing. Deleting 0 gives [A,B,D] selected 1. Deleting the selected B gives [A,D] selected
    // -1. E at -1 is appended, giving [A,D,E].
    const std::vector<Step> script = {
        [](WindowOps& o, auto) { o.ComboInsert(IDC_READERS, 0, u"B"); },
        [](WindowOps& o, auto) { o.ComboInsert(IDC_READERS, 0, u"A"); },
        [](WindowOps& o, auto) { o.ComboInsert(IDC_READERS, 99, u"D"); },  // beyond the end
        [](WindowOps&, auto select) { select(1); },
        [](WindowOps& o, auto) { o.ComboInsert(IDC_READERS, 0, u"Z"); },  // selection moves along
        [](WindowOps& o, auto) { o.ComboDelete(IDC_READERS, 7); },        // no such entry
        [](WindowOps& o, auto) { o.ComboDelete(IDC_READERS, 0); },
        [](WindowOps& o, auto) { o.ComboDelete(IDC_READERS, 1); },  // the selected one
        [](WindowOps& o, auto) { o.ComboInsert(IDC_READERS, -1, u"E"); },
    };
    RecordingLoader loader;
    CKestruneDlg dlg(loader.Make());
    FakeWindow fake;
    auto* combo = static_cast<QComboBox*>(dlg.Control(IDC_READERS));
    // Each step runs on both windows before the comparison, so a mismatch names the first step
    // that differs. Only the operator's selection differs: the real one sets the combo's index,
    // the fake one uses SelectComboEntry.
    for (size_t i = 0; i < script.size(); ++i) {
        script[i](dlg, [&](int index) { combo->setCurrentIndex(index); });
        script[i](fake, [&](int index) { fake.SelectComboEntry(IDC_READERS, index); });
        EXPECT_EQ(ComboState(dlg), ComboState(fake)) << "after step " << i;
    }
    EXPECT_EQ(ComboState(dlg), QStringLiteral("A,D,E selected -1"));
}

TEST(WindowOps, LogListBehavesAsTheFakeWindowDoes) {
    RecordingLoader loader;
    CKestruneDlg dlg(loader.Make());
    FakeWindow fake;
    // The same calls go to both through WindowOps. Each column and row goes in at 0 except the
    // last row, so the final order comes from how each window handles inserting at the front.
    for (WindowOps* ops : {static_cast<WindowOps*>(&dlg), static_cast<WindowOps*>(&fake)}) {
        ops->ListInsertColumn(IDC_LOG_LIST, 0, u"State", 180);
        ops->ListInsertColumn(IDC_LOG_LIST, 0, u"Serial Number", 280);
        ops->ListInsertRow(IDC_LOG_LIST, 0, {u"0000000001", u"Fail"});
        ops->ListInsertRow(IDC_LOG_LIST, 0, {u"0000000002", u"Success"});
        ops->ListInsertRow(IDC_LOG_LIST, 5, {u"0000000003", u"Success"});  // beyond the end
    }
    auto* view = static_cast<QTreeView*>(dlg.Control(IDC_LOG_LIST));
    auto* model = static_cast<QStandardItemModel*>(view->model());
    // The fake's columns, widths and rows are the expected values for the live list.
    const FakeWindow::Control expected = fake.control(IDC_LOG_LIST);
    ASSERT_EQ(model->columnCount(), int(expected.columns.size()));
    for (int c = 0; c < model->columnCount(); ++c) {
        EXPECT_EQ(model->headerData(c, Qt::Horizontal).toString(),
                  ToQString(expected.columns[c].first));
        EXPECT_EQ(view->columnWidth(c), expected.columns[c].second);
    }
    ASSERT_EQ(model->rowCount(), int(expected.rows.size()));
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c) {
            EXPECT_EQ(model->item(r, c)->text(), ToQString(expected.rows[r][c])) << r << "," << c;
            // Centred text is a property of the live list alone, checked directly on every cell.
            EXPECT_EQ(model->item(r, c)->textAlignment(), Qt::AlignCenter);
        }

    // Cells beyond the columns are dropped rather than growing the list.
    dlg.ListInsertRow(IDC_LOG_LIST, 0, {u"0000000004", u"Fail", u"extra"});
    // The extra third cell leaves the column count at 2.
    EXPECT_EQ(model->columnCount(), 2);
    dlg.ListDeleteAll(IDC_LOG_LIST);
    // Deleting all rows keeps the columns.
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(model->columnCount(), 2);
}

TEST(WindowOps, TextsCheckBoxesAndStatesByControlId) {
    RecordingLoader loader;
    CKestruneDlg dlg(loader.Make());
    // Shown first, because a widget of a hidden window is never visible, so the Hide check would
    // pass by itself.
    dlg.show();
    dlg.SetText(IDC_READERS, u"typed reader");
    EXPECT_EQ(dlg.GetText(IDC_READERS), u"typed reader");
    dlg.SetInt(IDC_FAIL, -3);
    // SetInt writes the number as decimal text, sign included.
    EXPECT_EQ(dlg.GetText(IDC_FAIL), u"-3");
    dlg.SetChecked(IDC_SAVE_CSV, true);
    EXPECT_TRUE(dlg.IsChecked(IDC_SAVE_CSV));
    dlg.Enable(IDC_CSV_NAME, true);
    EXPECT_TRUE(dlg.Control(IDC_CSV_NAME)->isEnabled());
    dlg.Hide(IDC_BURN_SEED);
    EXPECT_FALSE(dlg.Control(IDC_BURN_SEED)->isVisible());
    // An ID that the window does not have is ignored.
    dlg.SetText(4242, u"x");
    // An unknown ID reads as empty text and as no selection.
    EXPECT_EQ(dlg.GetText(4242), std::u16string());
    EXPECT_EQ(dlg.ComboSelected(4242), -1);
}

// What the window manager needs to show a title bar whole: the caption in a bold title font a
// size or two above the dialog font, the window icon and a close box of 16 pixels or more each.
int TitleBarWidth(const QString& caption) {
    QFont title = QApplication::font();
    title.setBold(true);
    title.setPointSize(11);
    // The caption's width, plus 16 pixels for the icon and 16 for the close box, plus 8 of padding
    // on each side. For example, a caption 100 pixels wide needs 148.
    return QFontMetrics(title).horizontalAdvance(caption) + 2 * 16 + 2 * 8;
}

TEST(WindowOps, MessageBoxesHaveTheirCaptionOwnerModalityAndTitleBar) {
    struct Case {
        const char* name;
        std::function<void(CKestruneDlg&)> show;
        QString caption;
        bool owned;
        QMessageBox::Icon icon;
    };
    const Case cases[] = {
        {"message box", [](CKestruneDlg& d) { d.MessageBox(u"Done"); }, "Tamrek Ondrel", false,
         QMessageBox::NoIcon},
        {"application message box", [](CKestruneDlg& d) { d.AppMessageBox(u"Seed too short"); },
         "TamrekOndrel", true, QMessageBox::Warning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingLoader loader;
        CKestruneDlg dlg(loader.Make());
        dlg.show();
        QString caption;
        // The starting values are ones no case expects, so the checks fail if the box handler
        // never ran.
        bool owned = !c.owned;
        Qt::WindowModality modality = Qt::NonModal;
        QMessageBox::Icon icon = QMessageBox::Critical;
        Qt::WindowFlags flags;
        QList<QSize> iconSizes;
        bool okWithoutIcon = false;
        int width = 0;
        QFontInfo font(QFont{});
        // Registered before show, because the box is modal and show returns only after Return
        // closes it.
        OnMessageBox([&](QWidget* w) {
            auto* box = static_cast<QMessageBox*>(w);
            caption = box->windowTitle();
            owned = box->parentWidget() == &dlg;
            modality = box->windowModality();
            icon = box->icon();
            flags = box->windowFlags();
            iconSizes = box->windowIcon().availableSizes();
            okWithoutIcon =
                box->button(QMessageBox::Ok) && box->button(QMessageBox::Ok)->icon().isNull();
            width = box->width();
            font = QFontInfo(box->font());
            QTest::keyClick(box, Qt::Key_Return);
        });
        c.show(dlg);
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(owned, c.owned);
        // Both kinds of box block the whole application.
        EXPECT_EQ(modality, Qt::ApplicationModal);
        EXPECT_EQ(icon, c.icon);
        // The title bar: the whole caption, the application icon, a close box and nothing else.
        EXPECT_GE(width, TitleBarWidth(c.caption));
        // The window icon must offer both the small and the large size.
        EXPECT_TRUE(iconSizes.contains(QSize(16, 16)) && iconSizes.contains(QSize(32, 32)));
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        // The OK button as the about box's: no icon; the text in the main window's font.
        EXPECT_TRUE(okWithoutIcon);
        // QFontInfo compares the fonts as resolved, not as requested.
        const QFontInfo windowFont(dlg.font());
        EXPECT_EQ(font.family(), windowFont.family());
        EXPECT_EQ(font.pointSizeF(), windowFont.pointSizeF());
    }
}

// The logic of a modal dialog, as the key dialog's: records commands, accepts on IDOK.
class RecordingLogic : public DialogLogic {
  public:
    QList<int> commands;
    QString keyText;
    void OnCommand(int id, DialogWindow& dialog) override {
        commands << id;
        // Only IDOK reads the key and ends the dialog. Other commands are just recorded.
        if (id == IDOK) {
            keyText = ToQString(dialog.GetText(IDC_KEY_EDIT));
            dialog.EndDialog(IDOK);
        }
    }
};

TEST(WindowOps, KeyDialogHidesItsKeyControlsAndHandsEnterToItsLogic) {
    struct Case {
        const char* name;
        Qt::Key key;
        int result;
        QList<int> commands;
    };
    // Escape closes the dialog as a cancel and never reaches OnCommand, so no commands are
    // recorded.
    const Case cases[] = {
        {"Enter goes to the logic", Qt::Key_Return, IDOK, {IDOK}},
        {"Escape cancels without the logic", Qt::Key_Escape, IDCANCEL, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingLoader loader;
        CKestruneDlg dlg(loader.Make());
        dlg.show();
        RecordingLogic logic;
        QString title;
        int maxLength = 0;
        bool keyControlsHidden = false;
        // The first top-level other than the main window is taken as the key dialog.
        OnModal([&](QWidget* w) { return w != &dlg; },
                [&](QWidget* w) {
                    title = w->windowTitle();
                    auto* edit = w->findChild<QLineEdit*>();
                    maxLength = edit ? edit->maxLength() : 0;
                    // The check holds only if the line edit exists and it and every button in the
                    // dialog are hidden.
                    keyControlsHidden = edit && !edit->isVisible();
                    for (auto* button : w->findChildren<QAbstractButton*>())
                        keyControlsHidden = keyControlsHidden && !button->isVisible();
                    QTest::keyClick(w, c.key);
                });
        // RunModalDialog returns after the hook's key closes the dialog, with the code the dialog
        // ended with.
        EXPECT_EQ(dlg.RunModalDialog(IDD_INPUT_CUSTOMER_KEY, &logic), c.result);
        EXPECT_EQ(logic.commands, c.commands);
        EXPECT_EQ(title, QStringLiteral("About Ondrel"));
        EXPECT_EQ(maxLength, 32);
        EXPECT_TRUE(keyControlsHidden);
    }
}

TEST(FileFilter, PipeFiltersBecomeQtFilters) {
    // Each label|pattern pair becomes "label (patterns)". A missing space before the parenthesis
    // is added, semicolons between patterns become spaces, an empty label takes the pattern, and a
    // label that already ends with its pattern is not repeated.
    const std::pair<QString, QString> cases[] = {
        {"Txt Files (*.txt)|*.txt|Dll Files(*.dll)|*.dll|All Files (*.*)|*.*||",
         "Txt Files (*.txt);;Dll Files (*.dll);;All Files (*.*)"},
        {"Seeds|*.txt;*.csv||", "Seeds (*.txt *.csv)"},
        {"|*.txt||", "*.txt (*.txt)"},
        {"Txt Files (*.txt)|*.txt", "Txt Files (*.txt)"},  // without the closing "||"
        {"", ""},
    };
    // The pipe text is printed on failure to show which case differs.
    for (const auto& [pipe, qt] : cases)
        EXPECT_EQ(ConvertFileFilter(pipe), qt) << pipe.toStdString();
}

}  // namespace
