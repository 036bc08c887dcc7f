// The main window as it opens and as the operator ends it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <atomic>
#include <chrono>
#include <thread>

#include "app/qt/kestrune_dlg.h"
#include "app/qt/qt_text.h"
#include "burn/burn_procedure.h"
#include "burn/token_clock.h"
#include "keys/customer_key.h"
#include "loops/loops.h"
#include "res/resource.h"
#include "tests/app/ui_test_support.h"
#include "token/library_search.h"
#include "token/token_api.h"

namespace {

// The casts rely on the log list being a tree view whose model is a standard item model.
QTreeView* LogList(CKestruneDlg& dlg) {
    return static_cast<QTreeView*>(dlg.Control(IDC_LOG_LIST));
}
QStandardItemModel* LogModel(CKestruneDlg& dlg) {
    return static_cast<QStandardItemModel*>(LogList(dlg)->model());
}

// Reads every column's horizontal heading text; the list is empty when the model has no columns,
// as after a start-up without the library.
QStringList Headings(CKestruneDlg& dlg) {
    QStringList headings;
    QStandardItemModel* model = LogModel(dlg);
    for (int c = 0; c < model->columnCount(); ++c)
        headings << model->headerData(c, Qt::Horizontal).toString();
    return headings;
}

// The IDs of the controls that Tab visits, in order.
QList<int> TabOrder(CKestruneDlg& dlg) {
    QList<int> ids;
    QWidget* widget = &dlg;
    // Walks the focus chain once around, starting after the window and stopping when it comes back
    // to the window itself.
    do {
        widget = widget->nextInFocusChain();
        // Only widgets that Tab can reach count: those taking tab focus, shown within the window
        // and enabled.
        if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisibleTo(&dlg) ||
            !widget->isEnabled())
            continue;
        // A widget without an ID of its own stands for the nearest ancestor that has one; a run of
        // widgets of the same control is listed once.
        QWidget* control = widget;
        while (control && ControlIdOf(control) == kNoId) control = control->parentWidget();
        if (control && (ids.isEmpty() || ids.back() != ControlIdOf(control)))
            ids << ControlIdOf(control);
    } while (widget != &dlg);
    return ids;
}

// Start-up's UTC time: 2019-07-05 08:03:09.
std::chrono::sys_seconds StartUpTime() {
    // Seconds since the Unix epoch, installed as the UTC clock in SetUp so every window of this
    // fixture starts from the same instant.
    return std::chrono::sys_seconds(std::chrono::seconds(1562313789));
}

// A window started with a recording loader and the fixed clock, then shown, for the tests that
// look at it as it opens.
class StartedWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        // The clock goes in before OnInitDialog, so start-up already reads the fixed time.
        SetUtcClock(&StartUpTime);
        dlg.OnInitDialog();
        dlg.show();
    }
    // Removes the fixed clock after each test.
    void TearDown() override { SetUtcClock(nullptr); }
    // Declared before dlg, so the loader is built first and is destroyed only after the window
    // that uses what Make() returned.
    RecordingLoader loader;
    CKestruneDlg dlg{loader.Make()};
};

// The controls with an ID, as they open: the shared table of window cases. Here the labels and
// frames of the Qt window, and the order in which Tab visits its controls.
TEST_F(StartedWindow, ShowsTheTemplatesLabelsAndTabOrder) {
    // The texts without an ID, in template order.
    const QStringList statics = {
        "",  // frame
        "Current Serial Number:",
        "Time:",
        "Total:",
        "Success:",
        "Fail:",
        "NFC Device:",
        "",  // frame
        "UTC Time:",
        "⚠ click 'Connect' after selecting the NFC device ",
        "⚠ please note that the connection capability either in the NFC modules or in  tokens is "
        "may be not completely stable, so you may need to retry with placing the token in a "
        "slightly different position. ",
        "enter the seed in base32 format",
        "",  // frame
        "click on 'current time' button to get the token synced with this computer's system "
        "time. \n⚠ warning: with certain token models setting time will clear the seed as well",
        "If ACR122 NFC module is used, after placing the token on the NFC antenna surface, the "
        "LED indicator should turn green for some time and the serial number should appear in "
        "the section below. ",
        "* will save successfully burnt token data in a CSV file for Azure MFA",
        "Note! Buttons with 🔗 symbol launch Internet URLs",
    };
    // The texts of the controls without an ID, in the window's own control order, to compare with
    // the list above.
    QStringList shown;
    for (QWidget* w : dlg.Controls().inOrder)
        if (ControlIdOf(w) == kNoId) shown << ControlText(w);
    EXPECT_EQ(shown, statics);

    // Controls that are hidden, disabled or not tab-focusable do not appear, so labels such as the
    // serial label are absent although they have IDs.
    EXPECT_EQ(TabOrder(dlg), (QList<int>{IDC_LOG_LIST, IDC_BURN_SEED, IDC_CLEAR_LOG, IDC_READERS,
                                         IDC_UTC_TIME, IDC_CURRENT_TIME, IDC_SET_TIME, IDC_SEED,
                                         IDC_CONNECT, IDC_CLEAR_SEED, IDC_RANDOM_SEED, IDC_SAVE_CSV,
                                         IDC_RANDOM_AFTER_BURN, IDC_ONLINE_DOCS, IDC_TEST_SEED}));
}

TEST_F(StartedWindow, IsAFixedWindowWithTitleIconMenuAndCaptionLabels) {
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("TAMREK Ondrel 0.0.1β"));
    // Equal minimum and maximum sizes keep the window from being resized, and no maximize box is
    // offered.
    EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowMinimizeButtonHint);
    // The window icon provides each of the four sizes.
    for (int size : {16, 24, 32, 48})
        EXPECT_TRUE(dlg.windowIcon().availableSizes().contains(QSize(size, size))) << size;

    // Menu "About": "About Ondrel", then below a separator the about item.
    const QList<QAction*> popups = dlg.MenuBar()->actions();
    // The menu bar holds exactly one popup; its separator is recorded as "-".
    ASSERT_EQ(popups.size(), 1);
    EXPECT_EQ(popups[0]->text(), QStringLiteral("About"));
    QStringList items;
    for (QAction* action : popups[0]->menu()->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(items, (QStringList{"About Ondrel", "-", "about TAMREK Ondrel"}));
    // The menus are written in the window's font.
    const QFontInfo menuFont(popups[0]->menu()->font()), windowFont(dlg.font());
    // QFontInfo compares the fonts actually resolved on this platform, not only those requested.
    EXPECT_EQ(menuFont.family(), windowFont.family());
    EXPECT_EQ(menuFont.pointSizeF(), windowFont.pointSizeF());

    // Each caption label carries the caption style: 14.25 points, black text on a 240/240/240
    // background.
    for (int id : {IDC_LOG_CAPTION, IDC_CLOCK_CAPTION}) {
        SCOPED_TRACE(id);
        QWidget* caption = dlg.Control(id);
        EXPECT_DOUBLE_EQ(caption->font().pointSizeF(), 14.25);
        EXPECT_EQ(caption->palette().color(QPalette::WindowText), QColor(0, 0, 0));
        EXPECT_EQ(caption->palette().color(QPalette::Window), QColor(240, 240, 240));
    }
    // Controls are placed by dialog units: the seed edit spans 221 of the window's 395.
    EXPECT_NEAR(dlg.Control(IDC_SEED)->width() * 395.0 / dlg.Client()->width(), 221, 1);
}

TEST_F(StartedWindow, AboutItemOpensTheAboutBoxWhichEnterCloses) {
    // The about item is the last action of the only popup.
    QAction* about = dlg.MenuBar()->actions()[0]->menu()->actions().constLast();
    QString title;
    QStringList texts;
    // The first lambda picks the modal widget, anything but the main window; the second reads its
    // title and non-empty labels and presses Return, which has to end the box for trigger() to
    // return.
    OnModal([&](QWidget* w) { return w != &dlg; },
            [&](QWidget* box) {
                title = box->windowTitle();
                for (QLabel* label : box->findChildren<QLabel*>())
                    if (!label->text().isEmpty()) texts << label->text();
                QTest::keyClick(box, Qt::Key_Return);
            });
    about->trigger();
    EXPECT_EQ(title, QStringLiteral("TAMREK Ondrel"));
    EXPECT_TRUE(texts.contains(QStringLiteral("TAMREK Ondrel 0.0.1")));
    EXPECT_TRUE(texts.contains(QStringLiteral("for second generation Tamrek programmable tokens")));
    EXPECT_EQ(texts.size(), 3);  // and a line of our own
    // The main window stays open after the about box is closed.
    EXPECT_TRUE(dlg.isVisible());
}

TEST_F(StartedWindow, TheRefreshShowsMarkupAsPlainText) {
    // With the loops stopped, the serial set here is the one the refresh shows.
    StopLoops(dlg.dlg());
    dlg.state().m_strSerial.Set(u"<b>2101234567</b>");
    // The refresh is queued; processEvents runs it before the checks.
    dlg.PostUpdateView();
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg.GetText(IDC_SERIAL), u"<b>2101234567</b>");
    // Plain text format keeps the angle brackets from being rendered as markup.
    EXPECT_EQ(static_cast<QLabel*>(dlg.Control(IDC_SERIAL))->textFormat(), Qt::PlainText);
}

TEST_F(StartedWindow, ASerialTooLongForItsLabelEndsInAnEllipsisAndIsWholeInTheTooltip) {
    StopLoops(dlg.dlg());
    auto* label = static_cast<QLabel*>(dlg.Control(IDC_SERIAL));
    // A short serial that fits and a long one that does not, so both branches below are taken.
    for (const QString& serial :
         {QStringLiteral("4172031000"), QStringLiteral("417203100012345678901234567890")}) {
        SCOPED_TRACE(serial.toStdString());
        dlg.state().m_strSerial.Set(FromQString(serial));
        dlg.PostUpdateView();
        QCoreApplication::processEvents();
        const QString shown = label->text();
        // Whether the whole serial fits the label's contents width in its own font decides what
        // the label must show.
        const bool fits =
            label->fontMetrics().horizontalAdvance(serial) <= label->contentsRect().width();
        if (fits) {
            EXPECT_EQ(shown, serial);
        } else {
            // Elided text ends in U+2026, and with that character removed it is a prefix of the
            // serial.
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            EXPECT_TRUE(serial.startsWith(shown.chopped(1))) << shown.toStdString();
        }
        // Either way the shown text fits, and the tooltip carries the whole serial.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width());
        EXPECT_EQ(label->toolTip(), serial);
        EXPECT_EQ(ToQString(dlg.GetText(IDC_SERIAL)),
                  serial);  // the window operations see it whole
    }
    // The long one did not fit: the case above that matters was tried.
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026)));
}

// The other clicks, the menu and the key dialog: the shared table of window cases. Seal, whose
// button stays hidden, still reaches its handler: the loader resolved no entry point, so it
// calls nothing and says so.
TEST_F(StartedWindow, SealReachesItsHandler) {
    QString failure;
    // The hook records the message text and presses Return to close the box, so click() returns.
    OnMessageBox([&](QWidget* box) {
        failure = static_cast<QMessageBox*>(box)->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    // click() works on a hidden button, so the handler runs although the operator could not reach
    // it.
    static_cast<QAbstractButton*>(dlg.Control(IDC_SEAL))->click();
    EXPECT_EQ(failure, QStringLiteral("CardSeal failed!"));
}

// Start-up with and without the token library.

TEST(StartUp, WithTheLibraryResolvesItAndSetsUpTheBurnState) {
    // Shared burn state set to values start-up must overwrite, so each check below shows a change.
    g_readPending = 0;
    g_burnPending = 0;
    g_watchState = 1;
    g_totalCount = 7;
    RecordingLoader loader;
    {
        CKestruneDlg dlg(loader.Make());
        dlg.OnInitDialog();
        // The library is resolved exactly once at start-up.
        EXPECT_EQ(loader.resolves, 1);
        EXPECT_EQ(dlg.state().m_hTokenLib, FakeLibraryHandle());
        EXPECT_EQ(Headings(dlg), (QStringList{"Serial Number", "State"}));
        for (int column : {0, 1})
            EXPECT_EQ(
                LogModel(dlg)->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
                int(Qt::AlignCenter));
        // Column widths in pixels.
        EXPECT_EQ(LogList(dlg)->columnWidth(0), 280);
        EXPECT_EQ(LogList(dlg)->columnWidth(1), 180);
        EXPECT_EQ(g_readPending.load(), 1);
        EXPECT_EQ(g_burnPending.load(), 1);
        EXPECT_EQ(g_watchState.load(), 0);
        EXPECT_EQ(g_totalCount.load(), 0);
        // reject() runs shut-down, which unloads the library through the loader and clears the
        // handle.
        dlg.reject();
        EXPECT_EQ(loader.unloads, 1);
        EXPECT_EQ(loader.unloadedHandle, FakeLibraryHandle());
        EXPECT_EQ(dlg.state().m_hTokenLib, nullptr);
    }
    EXPECT_EQ(loader.unloads, 1);  // once, not again when the window object goes
}

// Whether the process has our token library loaded; asks the loader without taking a reference.
bool TokenLibraryLoaded() {
    // Looked for beside the program, where the real loader finds it.
    const std::string path = ProgramFolder() + "/" + TokenLibraryFileName();
    // RTLD_NOLOAD gives a handle only when the library is already loaded, and that handle adds a
    // reference, so it is closed at once.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

TEST(StartUp, WithOurLibraryResolvesItsFiveEntryPointsAndFreesItAtTheEnd) {
    // The library must not be in the process yet, or the last check could not show that shut-down
    // freed it.
    ASSERT_FALSE(TokenLibraryLoaded());
    CKestruneDlg dlg;  // the real loader: libBrasmid.so lies beside the test program
    // The entry table is emptied so that each non-null entry below was set by this start-up.
    g_tokenApi = {};
    dlg.OnInitDialog();
    ASSERT_NE(dlg.state().m_hTokenLib, nullptr);
    EXPECT_TRUE(TokenLibraryLoaded());
    EXPECT_NE(g_tokenApi.CardReadSnAndTime, nullptr);
    EXPECT_NE(g_tokenApi.CardVerify, nullptr);
    EXPECT_NE(g_tokenApi.CardSetTime, nullptr);
    EXPECT_NE(g_tokenApi.CardBurnSeed, nullptr);
    EXPECT_NE(g_tokenApi.CardSeal, nullptr);
    EXPECT_EQ(Headings(dlg), (QStringList{"Serial Number", "State"}));
    dlg.reject();
    EXPECT_EQ(dlg.state().m_hTokenLib, nullptr);
    EXPECT_FALSE(TokenLibraryLoaded()) << "the process holds the library no longer";
}

TEST(StartUp, WithoutTheLibraryReportsItBeforeTheWindowAndOpensItWithoutColumns) {
    // Values start-up would change if it went past the library step; found = false makes the fake
    // loader fail.
    g_readPending = 0;
    g_totalCount = 7;
    RecordingLoader loader;
    loader.found = false;
    CKestruneDlg dlg(loader.Make());

    QString text, title;
    bool ownerless = false, windowShown = true;
    QStringList headingsShown{"not looked at"};
    // The failure box comes up inside DoModal: the hook records its text and title, whether it has
    // no owner and whether the window is already shown, and arms a second hook that reads the
    // headings and ends the window with Escape once it is shown modal.
    OnMessageBox([&](QWidget* w) {
        auto* box = static_cast<QMessageBox*>(w);
        text = box->text();
        title = box->windowTitle();
        ownerless = box->parentWidget() == nullptr;
        windowShown = dlg.isVisible();
        OnModal([&](QWidget* modal) { return modal == &dlg; },
                [&](QWidget*) {
                    headingsShown = Headings(dlg);
                    QTest::keyClick(&dlg, Qt::Key_Escape);
                });
        // Clicking OK lets start-up go on and show the window, which fires the hook armed above.
        box->button(QMessageBox::Ok)->click();
    });
    // Escape makes DoModal return IDCANCEL.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);

    EXPECT_EQ(text, QStringLiteral("Load library failed"));
    EXPECT_EQ(title, QStringLiteral("Tamrek Ondrel"));
    EXPECT_TRUE(ownerless);
    EXPECT_FALSE(windowShown);
    // No columns were set up.
    EXPECT_EQ(headingsShown, QStringList());
    // The rest of the library step is skipped: nothing resolved, the burn state untouched.
    EXPECT_EQ(loader.resolves, 0);
    EXPECT_EQ(g_readPending.load(), 0);
    EXPECT_EQ(g_totalCount.load(), 7);
    EXPECT_EQ(loader.unloads, 0);
}

// Ending the window with the keyboard and the close box.

TEST(EndingTheWindow, EnterOutsidePushButtonsEscapeAndCloseBoxEndIt) {
    // A named action on the shown window and the result DoModal must return after it.
    struct Case {
        const char* name;
        std::function<void(CKestruneDlg&)> act;
        int result;
    };
    // Enter, keypad Enter included, ends the window with IDOK even from an edit or a check box;
    // Escape and the close box give IDCANCEL.
    const Case cases[] = {
        {"Enter in the seed edit",
         [](CKestruneDlg& d) { QTest::keyClick(d.Control(IDC_SEED), Qt::Key_Return); }, IDOK},
        {"keypad Enter on a check box",
         [](CKestruneDlg& d) {
             QTest::keyClick(d.Control(IDC_SAVE_CSV), Qt::Key_Enter, Qt::KeypadModifier);
         },
         IDOK},
        {"Escape", [](CKestruneDlg& d) { QTest::keyClick(d.Control(IDC_SEED), Qt::Key_Escape); },
         IDCANCEL},
        {"close box", [](CKestruneDlg& d) { d.close(); }, IDCANCEL},
    };
    // Each case gets a fresh loader and window, so unloads counts only that window's shut-down.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingLoader loader;
        CKestruneDlg dlg(loader.Make());
        // The action runs once the window is shown modal; DoModal returns when it ends the window.
        OnModal([&](QWidget* w) { return w == &dlg; }, [&](QWidget*) { c.act(dlg); });
        EXPECT_EQ(dlg.DoModal(), c.result);
        // The window is hidden again after DoModal returns.
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(loader.unloads, 1);  // shut-down ran
    }
}

}  // namespace
