#include "burn/burn_journal.h"

#include <atomic>

#include "burn/burn_records.h"

namespace {

// How much of the journal the operator has been told of in this run.
std::atomic<int64_t> g_reported{0};

}  // namespace

void ReportUnsettledBurns(Dialog& dlg) {
    RecordFile journal;
    // Opened only to look: a journal that is not there stays absent.
    if (!journal.OpenExisting(kJournalFileName)) return;
    const int64_t size = journal.Size();
    journal.Close();
    if (size <= 0) return;
    g_reported.store(size);
    dlg.ui.MessageBox(kUnsettledBurnsMessage);
}

bool JournalEntry::Write(const std::string& line, bool& unsettledBefore) {
    unsettledBefore = false;
    if (!file_.Open(kJournalFileName, true)) return false;
    before_ = file_.Size();
    if (before_ < 0) {
        file_.Close();
        return false;
    }
    // Earlier entries, not yet reported: a crash of another run, or an entry this run could not
    // settle. What the operator has dealt with meanwhile (the file emptied) is forgotten.
    if (before_ > g_reported.load()) unsettledBefore = true;
    if (!file_.Append(line)) {
        file_.Close();
        return false;
    }
    // A torn last line got its line end: the entry starts after it.
    before_ = file_.Size() - int64_t(line.size());
    g_reported.store(before_);
    return true;
}

void JournalEntry::Settle() {
    if (!file_.IsOpen()) return;
    if (before_ == 0) {
        file_.Close();
        RemoveRecordFile(kJournalFileName);
    } else {
        // A failed cut leaves the entry: the next burn reports it.
        file_.Truncate(before_);
        file_.Close();
    }
}
