// The reader monitor pass: keeps the reader list in step with the attached readers.
#include "loops/loop_passes.h"
#include "loops/loops.h"
#include "res/resource.h"
#include "token/reader_access.h"

namespace {

// True when the display changed. While the token watch loop runs, the token's serial number and
// clock are its own: it clears them when the reader stops answering. A listing that fails or
// comes back empty for a moment (pcscd starting again) while a token stays on the reader would
// otherwise take the serial number from under an armed burn, which then fails with "No card
// detected!" and is used up.
bool ClearTokenDisplay(DialogState& state) {
    if (g_watchState.load() == 1) return false;
    const bool serial = state.m_strSerial.Set(QString());
    const bool time = state.m_strTime.Set(QString());
    return serial || time;
}

void EmptyReaderList(WindowOps& ui) {
    for (int i = ui.ComboCount(IDC_READERS) - 1; i >= 0; --i) ui.ComboDelete(IDC_READERS, i);
}

bool IsListed(WindowOps& ui, const QString& name) {
    for (int i = 0; i < ui.ComboCount(IDC_READERS); ++i)
        if (ui.ComboText(IDC_READERS, i) == name) return true;
    return false;
}

// Stale entries first: an entry stays while its text occurs anywhere in the listing. Then every
// listed name not yet in the list is appended, so entries keep their order and the selection.
void SyncReaderList(WindowOps& ui, QString listing) {
    for (int i = ui.ComboCount(IDC_READERS) - 1; i >= 0; --i)
        if (!listing.contains(ui.ComboText(IDC_READERS, i))) ui.ComboDelete(IDC_READERS, i);

    for (qsizetype end = listing.indexOf(kEndMarker); end >= 0; end = listing.indexOf(kEndMarker)) {
        const QString name = listing.left(end);
        listing.remove(0, end + kEndMarker.size());
        // A name split off by a stray marker can be empty: an empty entry names no reader.
        if (!name.isEmpty() && !IsListed(ui, name))
            ui.ComboInsert(IDC_READERS, ui.ComboCount(IDC_READERS), name);
    }
}

}  // namespace

// The reader list's operations run on the UI thread as one request per pass, and a refresh is
// posted only when the pass changed a bound text: a refresh without news changes nothing.
int ReaderMonitorThread(Dialog& dlg) {
    QString listing;
    bool changed = false;
    if (Readers().List(listing) != 0) {
        dlg.ui.RunOnUiThread([&] { EmptyReaderList(dlg.ui); });
        changed = ClearTokenDisplay(dlg.state);
    } else {
        if (listing.isEmpty()) {
            changed = ClearTokenDisplay(dlg.state);
            g_readPending.store(1);
            g_burnPending.store(1);
        }
        const bool statusWasEmpty = dlg.state.m_strStatus.IsEmpty();
        dlg.ui.RunOnUiThread([&] {
            // The request for a selection lasts only until the list is in step: on the UI
            // thread no refresh runs in between, so it never reaches its hidden label.
            if (!listing.isEmpty() && dlg.ui.ComboSelected(IDC_READERS) == -1)
                dlg.state.m_strStatus.Set(kSelectReaderStatus);
            SyncReaderList(dlg.ui, listing);
            dlg.state.m_strStatus.Set(QString());
        });
        changed = changed || !statusWasEmpty;
    }
    if (changed) dlg.ui.PostUpdateView();
    return 0;
}
