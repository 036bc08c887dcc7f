// The window operations of the main window. Each runs on the UI thread: called there, directly;
// called from another thread, as a synchronous request that the UI thread serves from its event
// loop (or from ServePendingRequests while it waits). Once the window is gone they are refused
// and give a neutral result.
#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QStandardItemModel>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include "app/qt/event_handover.h"
#include "app/qt/file_filter.h"
#include "app/qt/kestrune_dlg.h"
#include "app/qt/message_boxes.h"
#include "app/qt/modal_dialog.h"
#include "app/qt/qt_text.h"

namespace {

// Null unless the control is a QTreeView whose model is a QStandardItemModel, so each list
// operation below does nothing on another control or an unknown id.
QStandardItemModel* ListModel(QWidget* control) {
    auto* view = qobject_cast<QTreeView*>(control);
    return view ? qobject_cast<QStandardItemModel*>(view->model()) : nullptr;
}

}  // namespace

// True on the thread the window lives on; every other thread goes through requests_.
bool CKestruneDlg::OnUiThread() const {
    return QThread::currentThread() == thread();
}

// On the UI thread work runs at once, or neutral comes back once requests are closed; from another
// thread the caller blocks in RunAndWait, and result stays neutral when the request is refused and
// work never ran. The lambda captures locals by reference, which relies on the request being
// synchronous.
template <typename R, typename Work>
R CKestruneDlg::Serve(R neutral, Work work) {
    if (OnUiThread()) return requests_.IsClosed() ? neutral : work();
    R result = neutral;
    requests_.RunAndWait([&] { result = work(); });
    return result;
}

// The same dispatch without a result: closed requests on the UI thread skip work silently.
template <typename Work>
void CKestruneDlg::Serve(Work work) {
    if (OnUiThread()) {
        if (!requests_.IsClosed()) work();
        return;
    }
    requests_.RunAndWait(work);
}

std::u16string CKestruneDlg::GetText(int id) {
    return Serve(std::u16string(), [&] { return FromQString(ControlText(Control(id))); });
}

void CKestruneDlg::SetText(int id, const std::u16string& text) {
    Serve([&] {
        if (QWidget* control = Control(id)) SetControlText(control, ToQString(text));
    });
}

// Formats the number in decimal, -12 giving "-12", and lets SetText make the one request to the UI
// thread.
void CKestruneDlg::SetInt(int id, int value) {
    SetText(id, QString::number(value).toStdU16String());
}

bool CKestruneDlg::IsChecked(int id) {
    return Serve(false, [&] {
        auto* button = qobject_cast<QAbstractButton*>(Control(id));
        return button && button->isChecked();
    });
}

void CKestruneDlg::SetChecked(int id, bool checked) {
    Serve([&] {
        if (auto* button = qobject_cast<QAbstractButton*>(Control(id))) button->setChecked(checked);
    });
}

void CKestruneDlg::Enable(int id, bool enabled) {
    Serve([&] {
        if (QWidget* control = Control(id)) control->setEnabled(enabled);
    });
}

void CKestruneDlg::EnableAfter(int id, int milliseconds) {
    // Only the timer is set up in the request; the caller returns at once and the control is
    // enabled later by the UI thread's event loop.
    Serve([&] {
        // The timer belongs to the control: it goes with the window.
        if (QWidget* control = Control(id))
            QTimer::singleShot(milliseconds, control, [control] { control->setEnabled(true); });
    });
}

void CKestruneDlg::Hide(int id) {
    Serve([&] {
        if (QWidget* control = Control(id)) control->hide();
    });
}

int CKestruneDlg::ComboCount(int id) {
    return Serve(0, [&] {
        auto* combo = qobject_cast<QComboBox*>(Control(id));
        return combo ? combo->count() : 0;
    });
}

std::u16string CKestruneDlg::ComboText(int id, int index) {
    return Serve(std::u16string(), [&] {
        auto* combo = qobject_cast<QComboBox*>(Control(id));
        return combo && index >= 0 && index < combo->count() ? FromQString(combo->itemText(index))
                                                             : std::u16string();
    });
}

void CKestruneDlg::ComboInsert(int id, int index, const std::u16string& text) {
    Serve([&] {
        auto* combo = qobject_cast<QComboBox*>(Control(id));
        if (!combo) return;
        // An index outside 0..count appends: with three entries, -1 or 7 both insert at 3.
        if (index < 0 || index > combo->count()) index = combo->count();
        // Inserting selects nothing: Qt would select the first entry of an empty box.
        const bool noneSelected = combo->currentIndex() == -1;
        // Saved before inserting so that the typed text of an editable box can be put back after
        // the selection is cleared.
        const QString typed = combo->currentText();
        combo->insertItem(index, ToQString(text));
        if (noneSelected && combo->currentIndex() != -1) {
            combo->setCurrentIndex(-1);
            combo->setEditText(typed);
        }
    });
}

void CKestruneDlg::ComboDelete(int id, int index) {
    Serve([&] {
        auto* combo = qobject_cast<QComboBox*>(Control(id));
        // An index outside the entries, or an id that is not a combo box, leaves everything
        // untouched.
        if (!combo || index < 0 || index >= combo->count()) return;
        // Deleting the selected entry leaves none selected, not its neighbour.
        const bool wasSelected = combo->currentIndex() == index;
        combo->removeItem(index);
        if (wasSelected) combo->setCurrentIndex(-1);
    });
}

int CKestruneDlg::ComboSelected(int id) {
    return Serve(-1, [&] {
        auto* combo = qobject_cast<QComboBox*>(Control(id));
        // -1 both for no selection and for an id that is not a combo box.
        return combo ? combo->currentIndex() : -1;
    });
}

void CKestruneDlg::ListInsertColumn(int id, int column, const std::u16string& heading,
                                    int widthPixels) {
    Serve([&] {
        QStandardItemModel* model = ListModel(Control(id));
        if (!model) return;
        // An out-of-range column appends after the last, so -1 with two columns becomes column 2.
        if (column < 0 || column > model->columnCount()) column = model->columnCount();
        model->insertColumn(column);
        auto* header = new QStandardItem(ToQString(heading));
        header->setTextAlignment(Qt::AlignCenter);
        model->setHorizontalHeaderItem(column, header);
        // ListModel has already found a QTreeView under this id, which the cast relies on.
        static_cast<QTreeView*>(Control(id))->setColumnWidth(column, widthPixels);
    });
}

void CKestruneDlg::ListInsertRow(int id, int row, const std::vector<std::u16string>& cells) {
    Serve([&] {
        QStandardItemModel* model = ListModel(Control(id));
        if (!model) return;
        if (row < 0 || row > model->rowCount()) row = model->rowCount();
        // Cells beyond the list's columns are dropped, as a report list does.
        QList<QStandardItem*> items;
        // One item per existing column: with three columns and two cells the third is empty, and
        // with four cells the fourth is dropped.
        for (int column = 0; column < model->columnCount(); ++column) {
            auto* item = new QStandardItem(
                size_t(column) < cells.size() ? ToQString(cells[size_t(column)]) : QString());
            item->setTextAlignment(Qt::AlignCenter);
            items << item;
        }
        // A list without columns still gets a row, with no items in it.
        if (items.isEmpty())
            model->insertRow(row);
        else
            model->insertRow(row, items);
    });
}

void CKestruneDlg::ListDeleteAll(int id) {
    Serve([&] {
        // Removes rows only; columns, headings and widths stay.
        if (QStandardItemModel* model = ListModel(Control(id)))
            model->removeRows(0, model->rowCount());
    });
}

void CKestruneDlg::MessageBox(const std::u16string& text) {
    Serve([&] {
        // Once the window is closing, messages from the loops' last passes are dropped instead of
        // shown.
        if (!closing_) ShowSystemModalMessage(ToQString(text));
    });
}

void CKestruneDlg::AppMessageBox(const std::u16string& text) {
    Serve([&] {
        if (!closing_) ShowAppMessage(this, ToQString(text));
    });
}

std::u16string CKestruneDlg::OpenFileDialog(const std::u16string& filter) {
    // An empty string means the dialog was cancelled, the window is gone or the request was
    // refused.
    return Serve(std::u16string(), [&] {
        return FromQString(QFileDialog::getOpenFileName(this, QString(), QString(),
                                                        ConvertFileFilter(ToQString(filter))));
    });
}

int CKestruneDlg::RunModalDialog(int templateId, DialogLogic* logic) {
    // IDCANCEL when the request is refused or the window is gone, as RunTemplateDialog also gives
    // for an unknown template.
    return Serve(int(IDCANCEL),
                 [&] { return RunTemplateDialog(templateId, logic, m_hIcon, this); });
}

void CKestruneDlg::OpenUrl(const std::u16string& url) {
    Serve([&] { QDesktopServices::openUrl(QUrl(ToQString(url))); });
}

void CKestruneDlg::RunOnUiThread(const std::function<void()>& work) {
    // The caller on another thread blocks until work has finished on the UI thread or been
    // refused.
    Serve([&] { work(); });
}

void CKestruneDlg::PostUpdateView() {
    // Only ever posted, from whichever thread; dropped once the window is gone.
    requests_.IfOpen([this] {
        // Built only while requests are open, and event() still skips the update once destroyed_
        // is set; handed over before posting to pair with EventTakenOver in event().
        auto* event = new QEvent(static_cast<QEvent::Type>(kUpdateViewEventType));
        EventHandedOver(event);
        QCoreApplication::postEvent(this, event);
    });
}

void CKestruneDlg::ServePendingRequests() {
    // Other threads do nothing here: only the UI thread drains the queue, as OnDestroy does while
    // the loops stop.
    if (OnUiThread()) requests_.ServePending();
}
