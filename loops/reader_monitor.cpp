// The reader monitor pass: keeps the reader list in step with the attached readers.
#include "loops/loop_passes.h"
#include "loops/loop_thread.h"
#include "loops/loops.h"
#include "res/resource.h"
#include "token/reader_access.h"

namespace {

// What the last pass listed, for the wait that follows it. Only the monitor's thread touches
// them, and a new monitor thread starts only after the old one was joined.
std::u16string g_lastListing;
bool g_lastListingFailed = true;
// Waits in a row that reported a change of the reader set which the listing did not show.
int g_changesWithoutNews = 0;
bool g_waitReportedChange = false;
// The last pass listed something else than the one before it.
bool g_listingMoved = true;

// True when the display changed. While the token watch loop runs, the token's serial number and
// clock are its own: it clears them when the reader stops answering. A listing that fails or
// comes back empty for a moment (pcscd starting again) while a token stays on the reader would
// otherwise take the serial number from under an armed burn, which then fails with "No card
// detected!" and is used up.
bool ClearTokenDisplay(DialogState& state) {
    if (g_watchState.load() == 1) return false;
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
    const int listed = Readers().List(listing);
    const bool sameAsBefore = (listed != 0) == g_lastListingFailed && listing == g_lastListing;
    if (!sameAsBefore)
        g_changesWithoutNews = 0;
    else if (g_waitReportedChange)
        ++g_changesWithoutNews;
    g_waitReportedChange = false;
    g_listingMoved = !sameAsBefore;
    g_lastListingFailed = listed != 0;
    g_lastListing = listing;
    if (listed != 0) {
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

bool ReaderMonitorIdle(LoopThread& loop) {
    // A stack that keeps reporting changes that the listing does not show is not waited on:
    // the monitor then lists at the pace of a plain loop.
    if (g_changesWithoutNews >= 2) return loop.Pause(kPassPause);
    // Readers come in bursts (the slots of one device, one after the other), and a stack that
    // reports only changes during a wait would not report those that came during the pass: list
    // again at the pace until two listings agree, then wait.
    if (g_listingMoved) return loop.Pause(kPassPause);
    const ReaderWait wait = Readers().WaitForReaderSet(
        g_lastListingFailed ? std::u16string() : g_lastListing, kLongestWait);
    // No service (the readers are listed again at the old pace until it is back), or no waiting.
    if (wait == ReaderWait::Failed) return loop.Pause(kPassPause);
    g_waitReportedChange = wait == ReaderWait::Changed;
    return !loop.StopRequested();
}
