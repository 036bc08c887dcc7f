// The burn procedure: one attempt to write a seed into the token on the reader, and its records.
#include "burn/burn_procedure.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <mutex>

#include "burn/burn_records.h"
#include "burn/seed_lookup.h"
#include "burn/serial_check.h"
#include "burn/token_messages.h"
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

// The working data of one attempt.
struct Attempt {
    std::time_t time = std::time(nullptr);  // taken first thing
    QString serial;                         // the token's serial number at the start
    char narrowSerial[kSerialBufferSize] = {};
    uint8_t seed[kMaxSeedBytes] = {};
    int seedLength = 0;
    QString failure;  // the message that ended the attempt
    int result = -1;

    ~Attempt() {
        // The seed does not outlive the attempt in memory.
        volatile uint8_t* bytes = seed;
        for (int i = 0; i < kMaxSeedBytes; ++i) bytes[i] = 0;
    }
    bool Succeeded() const { return failure.isEmpty() && result == 0; }
};

// The serial as the library, the seed library and the log line take it: 8-bit, at most 31 bytes.
void FillNarrowSerial(Attempt& attempt) {
    const QByteArray narrow = ToAnsi(PrintableSerial(attempt.serial));
    std::memcpy(attempt.narrowSerial, narrow.constData(),
                std::min<size_t>(size_t(narrow.size()), kSerialBufferSize - 1));
}

// From the typed seed to the seed bytes, under the seed lock, which the seed-file command also
// takes. Nothing here waits for the window.
void ChooseSeed(Attempt& attempt, const QString& seedField) {
    std::lock_guard<std::mutex> seeds(g_seedLock);
    const QString typed = NormaliseTypedSeed(seedField);
    if (typed.size() >= kMinTypedSeedLength) {
        // The field may have changed since it was armed: it is checked again.
        const TypedSeedVerdict verdict = CheckTypedSeed(typed);
        if (verdict != TypedSeedVerdict::kOk) {
            attempt.failure = TypedSeedMessage(verdict);
            return;
        }
        // Decoded in memory, never written to disk: the map then holds this token's seed only.
        g_seedSource = kSeedSourceMap;
        ClearSeedMap();
        g_seedMap[attempt.serial.toStdU16String()] = TypedSeedHex(typed);
    }
    if (attempt.serial.isEmpty()) {
        attempt.failure = QStringLiteral("No card detected!");
    } else if (!IsRecordSafeSerial(attempt.serial)) {
        attempt.failure = QStringLiteral("Invalid serial number!");
    } else {
        attempt.failure =
            LookUpSeed(attempt.serial, attempt.narrowSerial, attempt.seed, attempt.seedLength);
    }
    // The typed seed is in the attempt's buffer now: it stays in the map no longer.
    if (typed.size() >= kMinTypedSeedLength) ClearSeedMap();
}

// CardVerify and CardBurnSeed as one pair under the token lock: no other call may come between
// them, since the token ends its session at the next challenge.
void WriteSeed(Attempt& attempt) {
    const QString reader = g_readerName.Get();
    const QString key = g_customerKey.Get();
    std::lock_guard<std::mutex> token(g_tokenLock);
    attempt.result = CallCardVerify(reader, key);
    if (attempt.result != 0) {
        attempt.failure = kCardVerifyFailed;
        return;
    }
    attempt.result = CallCardBurnSeed(reader, key, attempt.seed, attempt.seedLength);
    if (attempt.result != 0) attempt.failure = QStringLiteral("CardBurnSeed failed!");
}

// Every attempt disarms, is counted and leaves a list row and a log line; a success also the CSV
// row and, when asked, a new random seed.
void RecordAttempt(Dialog& dlg, const Attempt& attempt) {
    const bool success = attempt.Succeeded();
    WriteLogStart(LogTimeStamp(attempt.time), attempt.narrowSerial);
    dlg.state.m_bBurning.store(0);
    dlg.ui.SetText(IDC_BURN_SEED, kBurnButtonIdle);
    ++g_totalCount;
    AddLogRow(dlg, PrintableSerial(attempt.serial), success);
    if (success) {
        const std::string secret = Base32Encode(attempt.seed, size_t(attempt.seedLength));
        AppendCsvRowIfTicked(dlg, attempt.serial, QString::fromStdString(secret));
        if (dlg.ui.IsChecked(IDC_RANDOM_AFTER_BURN)) OnRandomSeed(dlg);
        ++g_successCount;
    } else {
        ++g_failCount;
    }
    WriteLogEnd(success);
    dlg.ui.SetInt(IDC_TOTAL, g_totalCount.load());
    dlg.ui.SetInt(IDC_SUCCESS, g_successCount.load());
    dlg.ui.SetInt(IDC_FAIL, g_failCount.load());
    g_burnPending.store(0);
}

}  // namespace

void BurnCurrentToken(Dialog& dlg) {
    Attempt attempt;
    const QString seedField = dlg.ui.GetText(IDC_SEED);
    attempt.serial = dlg.state.m_strSerial.Get();
    FillNarrowSerial(attempt);
    ChooseSeed(attempt, seedField);
    if (attempt.failure.isEmpty()) WriteSeed(attempt);
    // Shown before the records, after every lock is given back: the loop waits for the operator.
    if (!attempt.failure.isEmpty()) dlg.ui.MessageBox(attempt.failure);
    RecordAttempt(dlg, attempt);
}
