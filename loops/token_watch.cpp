// The token watch pass and its read step.
#include <cstring>
#include <string>
#include <thread>

#include "burn/burn_procedure.h"
#include "loops/loop_passes.h"
#include "loops/loop_thread.h"
#include "loops/loops.h"
#include "token/reader_access.h"
#include "token/token_library.h"

std::atomic<int32_t> g_watchState{0};

namespace {

constexpr int kSerialAreaSize = 32;
constexpr int kClockAreaSize = 64;
constexpr intptr_t kNoConnection = -1;

// What the last pass saw, for the wait that follows it. Only the token watch thread touches
// them, and Connect starts a new one only after the old one was joined.
std::u16string g_watchedReader;
bool g_tokenSeen = false;

// The area as zero-terminated text; a library that fills it to the brim is not read beyond it.
std::u16string AreaText(const char* area, size_t size) {
    return FromAnsi(std::string(area, strnlen(area, size)).c_str());
}

}  // namespace

int ReadSerialAndTime(const std::u16string& readerName, Dialog& dlg) {
    char serial[kSerialAreaSize] = {};
    char clock[kClockAreaSize] = {};
    int serialLength = kSerialAreaSize;
    int clockLength = kClockAreaSize;

    // Without the token library there is nothing to call: the read fails.
    int result = -1;
    if (g_tokenApi.CardReadSnAndTime != nullptr) {
        const std::string reader = ToAnsi(readerName);
        std::lock_guard<std::mutex> token(TokenLock(readerName));
        result = g_tokenApi.CardReadSnAndTime(reader.c_str(), serial, &serialLength, clock,
                                              &clockLength);
    }
    const bool serialChanged =
        dlg.state.m_strSerial.Set(result == 0 ? AreaText(serial, sizeof serial) : std::u16string());
    const bool timeChanged =
        dlg.state.m_strTime.Set(result == 0 ? AreaText(clock, sizeof clock) : std::u16string());

    // The refresh goes out with the news, before the pause, so the texts show as soon as they
    // are read: no other loop's refresh brings them meanwhile, as each posts only its own news.
    // A refresh without news would change nothing.
    if (serialChanged || timeChanged) dlg.ui.PostUpdateView();
    std::this_thread::sleep_for(kPassPause);
    return result == 0 ? 1 : 0;
}

bool TokenWatchPass(Dialog& dlg) {
    if (g_watchState.load() == 2) {
        g_watchState.store(0);
        return false;
    }

    // One copy of the reader name for the whole pass: a Connect meanwhile must not send the read
    // or the burn of this pass to another reader's token.
    const std::u16string reader = g_readerName.Get();
    Readers().Release();
    g_watchedReader = reader;
    g_tokenSeen = Readers().Connect(reader) != kNoConnection;
    if (!g_tokenSeen) {
        // No token: the next one laid on is read at once and may be burnt once.
        g_readPending.store(1);
        g_burnPending.store(1);
        const bool serialChanged = dlg.state.m_strSerial.Set({});
        const bool timeChanged = dlg.state.m_strTime.Set({});
        if (serialChanged || timeChanged) dlg.ui.PostUpdateView();
    } else {
        // Read at the first pass of a placement, and again whenever the serial number is not
        // shown: the reader monitor clears the display when a listing fails, which happens for a
        // moment while pcscd starts again, even as the token stays (and then even while this
        // pass reads it).
        if ((g_readPending.load() == 1 || dlg.state.m_strSerial.IsEmpty()) &&
            ReadSerialAndTime(reader, dlg) == 1)
            g_readPending.store(0);
        if (g_burnPending.load() == 1 && dlg.state.m_bBurning.load() == 1 &&
            !dlg.state.m_strSerial.IsEmpty())
            BurnCurrentToken(dlg, reader);
    }
    Readers().Release();
    return true;
}

bool TokenWatchIdle(Dialog& dlg, LoopThread& loop) {
    // A read that failed is tried again at the pace of a plain loop while the token stays.
    if (g_tokenSeen && (g_readPending.load() == 1 || dlg.state.m_strSerial.IsEmpty()))
        return loop.Pause(kPassPause);
    // Until the token is laid on or lifted, the reader goes, or a command wakes the loop (an
    // armed burn, Connect, the close). A reader that reports nothing is looked at again and again.
    if (Readers().WaitForReader(g_watchedReader, g_tokenSeen, kLongestWait) == ReaderWait::Failed)
        return loop.Pause(kPassPause);
    return !loop.StopRequested();
}

int TokenWatchThread(Dialog& dlg) {
    TokenWatchPass(dlg);
    return 0;
}
