#include "app/qt/kestrune_dlg.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QTreeView>

#include "app/qt/about_dlg.h"
#include "app/qt/app_icon.h"
#include "app/qt/event_handover.h"
#include "app/qt/system_menu.h"
#include "app/shell/message_map.h"
#include "burn/burn_journal.h"
#include "burn/burn_procedure.h"
#include "burn/burn_records.h"
#include "burn/token_clock.h"
#include "dialog/text.h"
#include "keys/customer_key.h"
#include "keys/sm4.h"
#include "loops/loops.h"
#include "res/resource.h"
#include "seeds/random_text.h"
#include "seeds/seed_source.h"
#include "token/reader_access.h"
#include "token/token_library.h"

namespace {

const QEvent::Type kUpdateViewEvent = static_cast<QEvent::Type>(CKestruneDlg::kUpdateViewEventType);
const QEvent::Type kServeRequestsEvent = static_cast<QEvent::Type>(QEvent::User + 1);

constexpr char kLoadLibraryFailed[] = "Load library failed";

struct BoundText {
    SharedText DialogState::*member;
    int id;
};
// The data exchange of the main window, in its order.
constexpr BoundText kBoundTexts[] = {
    {&DialogState::m_strSeedFile, IDC_SEEDS_FILE_PATH},
    {&DialogState::m_strSerial, IDC_SERIAL},
    {&DialogState::m_strTime, IDC_TIME},
    {&DialogState::m_strStatus, IDC_STATUS},
};

}  // namespace

TokenLibraryLoader TokenLibraryLoader::Real() {
    return {&LoadTokenLibrary, &ResolveTokenApi, &UnloadTokenLibrary};
}

CKestruneDlg::CKestruneDlg(TokenLibraryLoader loader)
    : TemplateDialog(*FindDialogTemplate(IDD_KESTRUNE_DIALOG), LoadAppIcon(), nullptr),
      m_hIcon(LoadAppIcon()),
      loader_(std::move(loader)),
      requests_([this] {
          auto* event = new QEvent(kServeRequestsEvent);
          EventHandedOver(event);
          QCoreApplication::postEvent(this, event);
      }) {
    m_listLog = static_cast<QTreeView*>(Control(IDC_LOG_LIST));
    m_comboReaders = static_cast<QComboBox*>(Control(IDC_READERS));
}

CKestruneDlg::~CKestruneDlg() {
    OnDestroy();
}

int CKestruneDlg::DoModal() {
    OnInitDialog();
    const int result = exec();
    OnDestroy();
    return result;
}

bool CKestruneDlg::OnInitDialog() {
    // 1. The members' (still empty) texts into their controls.
    OnUpdateView();
    // 2. The about item, 3. the icons, 4. Seal hidden.
    AddAboutItem();
    setWindowIcon(m_hIcon);
    Hide(IDC_SEAL);
    // 5. A proposed CSV file name, 6. the current UTC time, 7. no reader connection.
    SetText(IDC_CSV_NAME, Latin1ToUtf16(RandomDigits() + ".csv"));
    FillUtcTime(dlg_);
    ReleaseReader();
    // 8. The token library and the burn state; without the library the rest is skipped.
    state_.m_hTokenLib = loader_.load();
    if (!state_.m_hTokenLib) {
        MessageBox(Utf8ToUtf16(kLoadLibraryFailed));
    } else {
        loader_.resolve(state_.m_hTokenLib, g_tokenApi);
        SetStorageKey();
        ListInsertColumn(IDC_LOG_LIST, 0, u"Serial Number", 280);
        ListInsertColumn(IDC_LOG_LIST, 1, u"State", 180);
        g_totalCount = 0;
        g_successCount = 0;
        g_failCount = 0;
        state_.m_strStatus.Set({});
        state_.m_bBurning = 0;
        g_seedSource = kSeedSourceNone;
        g_readPending = 1;
        g_burnPending = 1;
        g_watchState = 0;
        LoadDefaultCustomerKey();
        OpenLogFile(dlg_);
        ReportUnsettledBurns(dlg_);
    }
    // 9. The reader monitor, 10. the focus on the first control that takes it.
    StartReaderMonitor(dlg_);
    FocusFirstControl();
    return true;
}

void CKestruneDlg::AddAboutItem() {
    const QString text = QString::fromUtf8(LoadResString(IDS_ABOUTBOX));
    if (text.isEmpty()) return;
    if (AppendSystemMenuItem(this, IDM_ABOUTBOX, text)) return;
    // No system menu of the application's own here: the item ends the "About" pop-up instead.
    if (!MenuBar() || MenuBar()->actions().isEmpty()) return;
    QMenu* popup = MenuBar()->actions().constLast()->menu();
    if (!popup) return;
    popup->addSeparator();
    popup->addAction(text, this, [this] { OnSysCommand(IDM_ABOUTBOX); });
}

void CKestruneDlg::OnSysCommand(int command) {
    if ((command & 0xFFF0) == IDM_ABOUTBOX) CAboutDlg(m_hIcon, this).DoModal();
    // Every other system command is the window system's own.
}

bool CKestruneDlg::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    const int command = SystemCommandOf(message);
    if ((command & 0xFFF0) == IDM_ABOUTBOX) {
        OnSysCommand(command);
        *result = 0;
        return true;
    }
    return TemplateDialog::nativeEvent(eventType, message, result);
}

void CKestruneDlg::OnUpdateView() {
    for (const BoundText& bound : kBoundTexts) {
        const std::u16string text = (state_.*bound.member).Get();
        // Unchanged controls are left alone, so a refresh without news changes nothing.
        if (GetText(bound.id) != text) SetText(bound.id, text);
    }
}

void CKestruneDlg::OnCommand(int id) {
    if (CommandHandler handler = FindCommandHandler(id)) handler(dlg_);
}

bool CKestruneDlg::event(QEvent* event) {
    EventTakenOver(event);  // it may come from another thread
    if (event->type() == kServeRequestsEvent) {
        ServePendingRequests();
        return true;
    }
    if (event->type() == kUpdateViewEvent) {
        if (!destroyed_) OnUpdateView();
        return true;
    }
    return TemplateDialog::event(event);
}

void CKestruneDlg::done(int result) {
    if (destroyed_ || closing_) return;
    closing_ = true;
    // OK copies the bound controls back into their members before the window closes.
    if (result == IDOK)
        for (const BoundText& bound : kBoundTexts) (state_.*bound.member).Set(GetText(bound.id));
    TemplateDialog::done(result);
    if (requests_.Serving()) {
        // Closed from inside a background thread's message box, which that thread waits for: the
        // box goes first, and the window ends once it has returned (DoModal, or at destruction).
        CloseServedMessageBoxes();
        return;
    }
    OnDestroy();
}

void CKestruneDlg::CloseServedMessageBoxes() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible())
            box->done(QMessageBox::Ok);
}

void CKestruneDlg::OnDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    closing_ = true;
    // The loops end first, served while they finish their passes; a request still pending is
    // answered, any later one refused, so no thread is left waiting for a window that is gone.
    StopLoops(dlg_);
    ServePendingRequests();
    requests_.Close();
    CloseLogFile();
    if (state_.m_hTokenLib) loader_.unload(state_.m_hTokenLib);
    state_.m_hTokenLib = nullptr;
}
