#include "burn/burn_journal.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "burn/record_file.h"
#include "dialog/text.h"
#include "keys/file_replace.h"

namespace {

// Writes and settlements of this process, one at a time: each reads the journal as the others
// left it.
std::mutex g_journalLock;
// Bytes of the journal that belong to entries of attempts still running.
int64_t g_inFlight = 0;
// Bytes of the other entries that the operator has been told of in this run.
int64_t g_reported = 0;

// Where the entry starts in the journal: at the start of a line, the last such place; npos when
// it is not there (the operator dealt with it).
size_t FindEntry(const std::string& journal, const std::string& entry) {
    for (size_t at = journal.rfind(entry); at != std::string::npos;
         at = at == 0 ? std::string::npos : journal.rfind(entry, at - 1))
        if (at == 0 || journal[at - 1] == '\n') return at;
    return std::string::npos;
}

// Takes the entry at `at` out of the journal, as it was read.
void RemoveEntry(const std::string& journal, size_t at, size_t length) {
    if (at + length == journal.size()) {
        // The last line: the file is cut back, or goes when nothing is left.
        if (at == 0) {
            RemoveRecordFile(kJournalFileName);
        } else {
            RecordFile file;
            if (!file.Open(kJournalFileName, true)) return;
            // Made anew by the open: someone removed the journal meanwhile.
            if (file.Created()) {
                file.Close();
                RemoveRecordFile(kJournalFileName);
            } else {
                file.Truncate(int64_t(at));
            }
        }
        return;
    }
    // Entries written after it: the journal is replaced whole by one without it, so that a crash
    // leaves either file, never a part of one.
    std::string rest;
    rest.reserve(journal.size() - length);
    rest.append(journal, 0, at).append(journal, at + length, std::string::npos);
    ReplaceWholeFile(PathFromText(kJournalFileName), rest, FileAccess::kOwnerOnly);
    WipeText(rest);
}

}  // namespace

void ReportUnsettledBurns(Dialog& dlg) {
    {
        std::lock_guard<std::mutex> lock(g_journalLock);
        RecordFile journal;
        // Opened only to look: a journal that is not there stays absent.
        if (!journal.OpenExisting(kJournalFileName)) return;
        const int64_t others = journal.Size() - g_inFlight;
        if (others <= 0) return;
        g_reported = others;
    }
    dlg.ui.MessageBox(kUnsettledBurnsMessage);
}

// An entry that was not settled stays in the journal, where the next burn reports it.
JournalEntry::~JournalEntry() {
    if (line_.empty()) return;
    std::lock_guard<std::mutex> lock(g_journalLock);
    Forget();
}

bool JournalEntry::Write(const std::string& line, bool& unsettledBefore) {
    unsettledBefore = false;
    std::lock_guard<std::mutex> lock(g_journalLock);
    RecordFile file;
    if (!file.Open(kJournalFileName, true)) return false;
    const int64_t before = file.Size();
    if (before < 0) return false;
    // Earlier entries, not yet reported: a crash of another run, or an entry this run could not
    // settle. What the operator has dealt with meanwhile (entries removed) is forgotten.
    const int64_t others = before - g_inFlight;
    unsettledBefore = others > g_reported;
    g_reported = std::max<int64_t>(others, 0);
    if (!file.Append(line)) return false;
    // A torn last line got its line end, which belongs to the others.
    g_reported = std::max<int64_t>(file.Size() - int64_t(line.size()) - g_inFlight, 0);
    g_inFlight += int64_t(line.size());
    line_ = line;
    return true;
}

void JournalEntry::Settle() {
    if (line_.empty()) return;
    std::lock_guard<std::mutex> lock(g_journalLock);
    RecordFile file;
    std::string journal;
    // A journal that is gone, or no longer holds the entry, has been dealt with by the operator.
    // A failed removal leaves the entry, with the others: the next burn reports it.
    if (file.OpenExisting(kJournalFileName) && file.ReadAll(journal)) {
        file.Close();
        const size_t at = FindEntry(journal, line_);
        if (at != std::string::npos) RemoveEntry(journal, at, line_.size());
        WipeText(journal);
    }
    Forget();
}

// The entry is no longer this attempt's: what is left of it counts with the others.
void JournalEntry::Forget() {
    g_inFlight = std::max<int64_t>(g_inFlight - int64_t(line_.size()), 0);
    WipeText(line_);
}
