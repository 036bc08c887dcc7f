// The burn procedure: one attempt to write a seed into the token on the reader, and its records.
#include "burn/burn_procedure.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include "burn/burn_journal.h"
#include "burn/burn_records.h"
#include "burn/csv_file.h"
#include "burn/seed_lookup.h"
#include "burn/serial_check.h"
#include "burn/token_messages.h"
#include "dialog/text.h"
#include "keys/customer_key.h"
#include "res/resource.h"
#include "seeds/base32.h"
#include "seeds/seed_commands.h"
#include "seeds/seed_source.h"
#include "seeds/typed_seed.h"
#include "token/token_library.h"

std::atomic<int32_t> g_totalCount{0};
std::atomic<int32_t> g_successCount{0};
std::atomic<int32_t> g_failCount{0};

namespace {

constexpr int kSerialBufferSize = 32;
constexpr int kClockBufferSize = 64;

// The working data of one attempt.
struct Attempt {
    std::time_t time = std::time(nullptr);  // taken first thing
    std::u16string serial;                  // the token's serial number at the start
    char narrowSerial[kSerialBufferSize] = {};
    uint8_t seed[kMaxSeedBytes] = {};
    int seedLength = 0;
    std::u16string failure;  // the message that ended the attempt
    int result = -1;
    // CardBurnSeed was called and failed: the token may hold the seed all the same (lifted
    // during the write, a reply lost).
    bool burnUncertain = false;

    ~Attempt() {
        // The seed does not outlive the attempt in memory.
        volatile uint8_t* bytes = seed;
        for (int i = 0; i < kMaxSeedBytes; ++i) bytes[i] = 0;
    }
    bool Succeeded() const { return failure.empty() && result == 0; }
};

// The serial as the library, the seed library and the log line take it: 8-bit, at most 31 bytes.
void FillNarrowSerial(Attempt& attempt) {
    const std::string narrow = ToAnsi(PrintableSerial(attempt.serial));
    std::memcpy(attempt.narrowSerial, narrow.data(),
                std::min<size_t>(size_t(narrow.size()), kSerialBufferSize - 1));
}

// From the typed seed to the seed bytes, under the seed lock, which the seed-file command also
// takes. Nothing here waits for the window.
void ChooseSeed(Attempt& attempt, const std::u16string& seedField) {
    std::lock_guard<std::mutex> seeds(g_seedLock);
    const std::u16string typed = NormaliseTypedSeed(seedField);
    if (typed.size() >= size_t(kMinTypedSeedLength)) {
        // The field may have changed since it was armed: it is checked again.
        const TypedSeedVerdict verdict = CheckTypedSeed(typed);
        if (verdict != TypedSeedVerdict::kOk) {
            attempt.failure = TypedSeedMessage(verdict);
            return;
        }
        // Decoded in memory, never written to disk: the map then holds this token's seed only.
        g_seedSource = kSeedSourceMap;
        ClearSeedMap();
        g_seedMap[attempt.serial] = TypedSeedHex(typed);
    }
    if (attempt.serial.empty()) {
        attempt.failure = u"No card detected!";
    } else if (!IsRecordSafeSerial(attempt.serial)) {
        attempt.failure = u"Invalid serial number!";
    } else {
        attempt.failure =
            LookUpSeed(attempt.serial, attempt.narrowSerial, attempt.seed, attempt.seedLength);
    }
    // The typed seed is in the attempt's buffer now: it stays in the map no longer.
    if (typed.size() >= size_t(kMinTypedSeedLength)) ClearSeedMap();
}

// Where the CSV row goes when the CSV is asked for: the file, opened before the token is
// touched, and the journal entry that holds the row's data until the row is on disk.
struct Records {
    bool csvAsked = false;
    CsvFile csv;
    JournalEntry journal;
    std::string row;

    ~Records() { WipeText(row); }
};

// With the CSV asked for, the token is burnt only when its secret can go to disk: the CSV file
// opens for appending, and the journal entry is written and synced.
void PrepareRecords(Dialog& dlg, const Attempt& attempt, Records& records,
                    std::u16string& failure) {
    std::u16string csvName;
    records.csvAsked = CsvAsked(dlg, csvName);
    if (!records.csvAsked) return;
    if (!records.csv.Open(csvName)) {
        failure = kCsvOpenFailedMessage;
        return;
    }
    std::string secret = Base32Encode(attempt.seed, size_t(attempt.seedLength));
    const std::string serial = ToAnsi(attempt.serial);
    records.row = CsvRow(serial, secret);
    const std::string stamp = LogTimeStamp(attempt.time);
    const std::string narrowCsvName = ToAnsi(csvName);
    std::string entry;
    entry.reserve(stamp.size() + serial.size() + secret.size() + narrowCsvName.size() + 4);
    entry.append(stamp).append(serial).append(" ").append(secret).append(" ");
    entry.append(narrowCsvName).append("\r\n");
    WipeText(secret);
    bool unsettledBefore = false;
    const bool journalled = records.journal.Write(entry, unsettledBefore);
    WipeText(entry);
    if (unsettledBefore) dlg.ui.MessageBox(kUnsettledBurnsMessage);
    if (!journalled) {
        records.csv.Abandon();
        failure = kJournalFailedMessage;
    }
}

// The token's serial number as it answers now; empty when the read fails.
int ReadSerialNow(const std::u16string& reader, std::u16string& serial) {
    char area[kSerialBufferSize] = {};
    char clock[kClockBufferSize] = {};
    int serialLength = kSerialBufferSize;
    int clockLength = kClockBufferSize;
    const int result = CallCardReadSnAndTime(reader, area, &serialLength, clock, &clockLength);
    // The library may fill the whole area without a terminating zero.
    const std::string narrow(area, strnlen(area, sizeof area));
    serial = result == 0 ? FromAnsi(narrow.c_str()) : std::u16string();
    return result;
}

// CardVerify and CardBurnSeed as one pair under the token lock: no other call may come between
// them, since the token ends its session at the next challenge. Just before them, under the same
// lock, the serial number is read again: a token swapped or stacked since the read would take a
// seed recorded under another token's serial number.
void WriteSeed(Attempt& attempt, const std::u16string& reader) {
    const std::u16string key = g_customerKey.Get();
    std::lock_guard<std::mutex> token(TokenLock(reader));
    std::u16string serialNow;
    attempt.result = ReadSerialNow(reader, serialNow);
    if (attempt.result != 0) {
        attempt.failure = kCardVerifyFailed;  // no token answers
        return;
    }
    if (serialNow != attempt.serial) {
        attempt.result = -1;
        attempt.failure = kTokenChangedMessage;
        return;
    }
    attempt.result = CallCardVerify(reader, key);
    if (attempt.result != 0) {
        attempt.failure = kCardVerifyFailed;
        return;
    }
    attempt.result = CallCardBurnSeed(reader, key, attempt.seed, attempt.seedLength);
    if (attempt.result != 0) {
        attempt.failure = kCardBurnSeedFailed;
        attempt.burnUncertain = true;
    }
}

// Every attempt disarms, is counted and leaves a list row and a log line; a success also the CSV
// row and, when asked, a new random seed.
void RecordAttempt(Dialog& dlg, const Attempt& attempt, Records& records) {
    const bool success = attempt.Succeeded();
    const LogLineStart logLine = WriteLogStart(LogTimeStamp(attempt.time), attempt.narrowSerial);
    // One request: a press of the button cannot come between the flag and the text.
    dlg.ui.RunOnUiThread([&dlg] {
        dlg.state.m_bBurning.store(0);
        dlg.ui.SetText(IDC_BURN_SEED, kBurnButtonIdle);
    });
    ++g_totalCount;
    AddLogRow(dlg, PrintableSerial(attempt.serial), success);
    bool rowLost = false;
    if (success) {
        if (records.csvAsked) {
            rowLost = !records.csv.AppendRow(records.row);
            // A row that did not reach the file leaves its entry in the journal.
            if (!rowLost) records.journal.Settle();
        }
        ++g_successCount;
        // The seed in the field is the only other copy of a lost row's secret: it stays.
        if (!rowLost && dlg.ui.IsChecked(IDC_RANDOM_AFTER_BURN)) OnRandomSeed(dlg);
    } else {
        // A failed write may have reached the token: its secret stays in the journal, to be
        // reported until the operator deals with it. Every other failure touched no token.
        if (!attempt.burnUncertain) records.journal.Settle();
        records.csv.Abandon();
        ++g_failCount;
    }
    WriteLogEnd(logLine, success);
    // Read on the UI thread, all three in one request: with attempts on several readers ending
    // at once, the last request shows every count, and none shows an older one after a newer.
    dlg.ui.RunOnUiThread([&dlg] {
        dlg.ui.SetInt(IDC_TOTAL, g_totalCount.load());
        dlg.ui.SetInt(IDC_SUCCESS, g_successCount.load());
        dlg.ui.SetInt(IDC_FAIL, g_failCount.load());
    });
    // Told once the success is on screen; no lock is held here.
    if (rowLost) dlg.ui.MessageBox(kCsvRowLostMessage);
    g_burnPending.store(0);
}

}  // namespace

void BurnCurrentToken(Dialog& dlg, const std::u16string& reader) {
    Attempt attempt;
    const std::u16string seedField = dlg.ui.GetText(IDC_SEED);
    attempt.serial = dlg.state.m_strSerial.Get();
    FillNarrowSerial(attempt);
    ChooseSeed(attempt, seedField);
    Records records;
    if (attempt.failure.empty()) PrepareRecords(dlg, attempt, records, attempt.failure);
    if (attempt.failure.empty()) WriteSeed(attempt, reader);
    // Shown before the records, after every lock is given back: the loop waits for the operator.
    if (attempt.burnUncertain && records.csvAsked)
        dlg.ui.MessageBox(kBurnUncertainMessage);
    else if (!attempt.failure.empty())
        dlg.ui.MessageBox(attempt.failure);
    RecordAttempt(dlg, attempt, records);
}
