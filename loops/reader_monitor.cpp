// The reader monitor pass: keeps the reader list in step with the attached readers.
#include "loops/loop_passes.h"
#include "loops/loops.h"
#include "res/resource.h"
#include "token/reader_access.h"

namespace {

// True when the display changed.
bool ClearTokenDisplay(DialogState& state) {
    const bool serial = state.m_strSerial.Set({});
    const bool time = state.m_strTime.Set({});
    return serial || time;
}

void EmptyReaderList(WindowOps& ui) {
    for (int i = ui.ComboCount(IDC_READERS) - 1; i >= 0; --i) ui.ComboDelete(IDC_READERS, i);
}

bool IsListed(WindowOps& ui, const std::u16string& name) {
    for (int i = 0; i < ui.ComboCount(IDC_READERS); ++i)
        if (ui.ComboText(IDC_READERS, i) == name) return true;
    return false;
}

// Stale entries first: an entry stays while its text occurs anywhere in the listing. Then every
// listed name not yet in the list is appended, so entries keep their order and the selection.
void SyncReaderList(WindowOps& ui, std::u16string_view listing) {
    for (int i = ui.ComboCount(IDC_READERS) - 1; i >= 0; --i)
        if (listing.find(ui.ComboText(IDC_READERS, i)) == std::u16string_view::npos)
            ui.ComboDelete(IDC_READERS, i);

    for (size_t end = listing.find(kEndMarker); end != std::u16string_view::npos;
         end = listing.find(kEndMarker)) {
        const std::u16string name(listing.substr(0, end));
        listing.remove_prefix(end + kEndMarker.size());
        // A name split off by a stray marker can be empty: an empty entry names no reader.
        if (!name.empty() && !IsListed(ui, name))
            ui.ComboInsert(IDC_READERS, ui.ComboCount(IDC_READERS), name);
    }
}

}  // namespace

// The reader list's operations run on the UI thread as one request per pass, and a refresh is
// posted only when the pass changed a bound text: a refresh without news changes nothing.
int ReaderMonitorThread(Dialog& dlg) {
    std::u16string listing;
    bool changed = false;
    if (Readers().List(listing) != 0) {
        dlg.ui.RunOnUiThread([&] { EmptyReaderList(dlg.ui); });
        changed = ClearTokenDisplay(dlg.state);
    } else {
        if (listing.empty()) {
            changed = ClearTokenDisplay(dlg.state);
            g_readPending.store(1);
            g_burnPending.store(1);
        }
        const bool statusWasEmpty = dlg.state.m_strStatus.IsEmpty();
        dlg.ui.RunOnUiThread([&] {
            // The request for a selection lasts only until the list is in step: on the UI
            // thread no refresh runs in between, so it never reaches its hidden label.
            if (!listing.empty() && dlg.ui.ComboSelected(IDC_READERS) == -1)
                dlg.state.m_strStatus.Set(kSelectReaderStatus);
            SyncReaderList(dlg.ui, listing);
            dlg.state.m_strStatus.Set({});
        });
        changed = changed || !statusWasEmpty;
    }
    if (changed) dlg.ui.PostUpdateView();
    return 0;
}
