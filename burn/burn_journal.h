// The journal of burns not yet in their CSV file: a token's secret goes to it, synced, before the
// token is burnt, and leaves it once the CSV row is on disk. A crash, a kill or a power cut in
// between leaves the entry, which is kept and reported until the operator deals with it.
#pragma once

#include <string>

#include "dialog/dialog_state.h"

// In the current folder, beside the log file.
inline constexpr char16_t kJournalFileName[] = u"TamrekOndrelJournal.txt";

// Shown at start-up, and at a burn, when the journal holds entries the operator was not told of.
inline constexpr char16_t kUnsettledBurnsMessage[] =
    u"Burns missing from their CSV file are kept in TamrekOndrelJournal.txt!";
// The journal cannot take a burn's entry: the token is not burnt.
inline constexpr char16_t kJournalFailedMessage[] = u"Can't write journal file!";

// Start-up: tells the operator when the journal holds entries; they stay.
void ReportUnsettledBurns(Dialog& dlg);

// One burn's entry. Attempts on several readers write and settle theirs at the same time: each
// entry leaves the journal by its content, wherever it stands, and every other line stays byte
// for byte.
class JournalEntry {
  public:
    JournalEntry() = default;
    JournalEntry(const JournalEntry&) = delete;
    JournalEntry& operator=(const JournalEntry&) = delete;
    // An entry that was not settled stays in the journal, to be reported at the next burn.
    ~JournalEntry();

    // Appends the line (time stamp, serial number, base32 secret, CSV file name, CR LF) and syncs
    // it; false when it is not on disk. unsettledBefore tells whether the journal already held
    // entries the operator was not told of (entries of attempts still running are not such).
    bool Write(const std::string& line, bool& unsettledBefore);
    // The CSV row is on disk, or nothing was burnt: the entry goes, the others stay. The journal
    // goes when it is left empty.
    void Settle();

  private:
    void Forget();

    std::string line_;  // the entry as it went to disk; empty when none is on disk
};
