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
#include "loops/loops.h"
#include "res/resource.h"

namespace {

const QEvent::Type kUpdateViewEvent = static_cast<QEvent::Type>(CKestruneDlg::kUpdateViewEventType);
const QEvent::Type kServeRequestsEvent = static_cast<QEvent::Type>(QEvent::User + 1);

}  // namespace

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
    // 2. The about item, 3. the icons; 4. Seal hidden, 5. a proposed CSV file name, 6. the
    // current UTC time, 7. no reader connection, 8. the token library and the burn state,
    // 9. the reader monitor: the logic's start-up, as every window has it.
    AddAboutItem();
    setWindowIcon(m_hIcon);
    StartMainWindow(dlg_, loader_);
    // 10. The focus on the first control that takes it.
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
    UpdateBoundControls(dlg_);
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
    if (result == IDOK) TakeBoundControls(dlg_);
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
    EndMainWindow(state_, loader_);
}
