#include "token/reader_events.h"

#ifdef _WIN32
#include <windows.h>
#endif
#include <winscard.h>

#include <algorithm>

namespace {

#ifdef _WIN32
using ReaderState = SCARD_READERSTATEW;
constexpr const wchar_t* kPnpReader = L"\\\\?PnP?\\Notification";
LONG GetStatusChange(SCARDCONTEXT context, DWORD ms, ReaderState* states, DWORD count) {
    return SCardGetStatusChangeW(context, ms, states, count);
}
#else
using ReaderState = SCARD_READERSTATE;
constexpr const char* kPnpReader = "\\\\?PnP?\\Notification";
LONG GetStatusChange(SCARDCONTEXT context, DWORD ms, ReaderState* states, DWORD count) {
    return SCardGetStatusChange(context, ms, states, count);
}
#endif

// The low word holds the state bits; the high word a count (events of a reader, readers of the
// pseudo-reader) that the stacks compare with the caller's.
constexpr DWORD kStateBits = 0xFFFF;

bool IsDeadContext(LONG result) {
    // pcsc-lite answers a wait whose daemon went away with a communication error.
    return result == SCARD_E_NO_SERVICE || result == SCARD_E_INVALID_HANDLE ||
           result == SCARD_E_SERVICE_STOPPED || result == SCARD_F_COMM_ERROR;
}

bool ReaderGone(DWORD state) {
    return (state & (SCARD_STATE_UNKNOWN | SCARD_STATE_UNAVAILABLE)) != 0;
}

bool TokenPresent(DWORD state) {
    return (state & SCARD_STATE_PRESENT) != 0 && (state & SCARD_STATE_MUTE) == 0;
}

// What to pass back as the state the caller knows: the last event state without the flag that
// only says it changed.
DWORD Known(DWORD eventState) {
    return eventState & ~DWORD(SCARD_STATE_CHANGED);
}

// SCardCancel ends only a wait the resource manager has begun: a wake that comes just before is
// seen only when that wait ends. Such wakes follow a caller's pass (an operator acting on what
// it showed), so the first wait after a pass is a short one, and a lost wake costs at most this.
constexpr std::chrono::milliseconds kFirstSlice{250};

DWORD Milliseconds(std::chrono::milliseconds timeout) {
    return timeout.count() <= 0 ? 0 : DWORD(timeout.count());
}

}  // namespace

ReaderEvents::~ReaderEvents() {
    DropContext();
}

bool ReaderEvents::EnsureContext() {
    if (context_.load() != 0) return true;
    SCARDCONTEXT context = 0;
    if (SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context) != SCARD_S_SUCCESS)
        return false;
    std::lock_guard<std::mutex> lock(contextLock_);
    context_.store(static_cast<intptr_t>(context));
    return true;
}

void ReaderEvents::DropContext() {
    std::lock_guard<std::mutex> lock(contextLock_);
    if (const intptr_t context = context_.exchange(0); context != 0)
        SCardReleaseContext(static_cast<SCARDCONTEXT>(context));
    // States learnt in the old context mean nothing to the new one.
    watchedKnown_ = false;
    setKnown_ = false;
}

void ReaderEvents::Wake() {
    wakePending_.store(true);
    std::lock_guard<std::mutex> lock(contextLock_);
    if (const intptr_t context = context_.load(); context != 0)
        SCardCancel(static_cast<SCARDCONTEXT>(context));
}

ReaderWait ReaderEvents::Wait(void* states, uint32_t count, std::chrono::milliseconds timeout) {
    // A wake that came between two waits is not lost.
    if (wakePending_.exchange(false)) return ReaderWait::Woken;
    if (!EnsureContext()) return ReaderWait::Failed;
    const LONG result =
        GetStatusChange(static_cast<SCARDCONTEXT>(context_.load()), Milliseconds(timeout),
                        static_cast<ReaderState*>(states), count);
    if (wakePending_.exchange(false)) return ReaderWait::Woken;
    if (result == SCARD_S_SUCCESS) return ReaderWait::Changed;
    if (result == SCARD_E_TIMEOUT) return ReaderWait::TimedOut;
    // A cancel that was not ours (another program cannot cancel our context): treat as a wake.
    if (result == SCARD_E_CANCELLED) return ReaderWait::Woken;
    if (IsDeadContext(result)) DropContext();
    return ReaderWait::Failed;
}

ReaderWait ReaderEvents::WaitForReaderSet(const std::vector<ReaderName>& known,
                                          std::chrono::milliseconds timeout) {
    // The pseudo-reader first, then every known reader. Its high word is the number of readers
    // the caller has seen; on a stack that ignores it, the known readers' removal still counts.
    const DWORD seen = DWORD(known.size());
    std::vector<ReaderState> states(known.size() + 1);
    states[0].szReader = kPnpReader;
    for (size_t i = 0; i < known.size(); ++i) states[i + 1].szReader = known[i].c_str();
    const auto anyGone = [&] {
        for (size_t i = 1; i < states.size(); ++i)
            if (ReaderGone(states[i].dwEventState)) return true;
        return false;
    };

    // Learn the known readers' states once per set, so that only their going ends the waits
    // below, not a token laid on them. A stack that counts readers reports a count other than
    // the caller's at once; pcsc-lite 1.9.9 reports the pseudo-reader only when the set changes
    // during a wait.
    if (!setKnown_ || known != setNames_) {
        setKnown_ = false;
        states[0].dwCurrentState = seen << 16;
        for (size_t i = 1; i < states.size(); ++i) states[i].dwCurrentState = SCARD_STATE_UNAWARE;
        const ReaderWait learnt = Wait(states.data(), uint32_t(states.size()), {});
        if (learnt == ReaderWait::Woken || learnt == ReaderWait::Failed) return learnt;
        pnpState_ = 0;
        if (learnt == ReaderWait::Changed) {
            const DWORD pnp = states[0].dwEventState;
            if ((pnp & SCARD_STATE_CHANGED) && (pnp >> 16) != seen) return ReaderWait::Changed;
            if (anyGone()) return ReaderWait::Changed;
            pnpState_ = pnp & kStateBits;
        }
        setNames_ = known;
        setStates_.clear();
        for (size_t i = 1; i < states.size(); ++i) setStates_.push_back(states[i].dwEventState);
        setKnown_ = true;
    }

    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (bool first = true;; first = false) {
        // Passed back as the stacks expect, with the caller's count: never "unaware" (0), which
        // would end every wait at once when no reader is known.
        states[0].dwCurrentState = pnpState_ | (seen << 16);
        for (size_t i = 1; i < states.size(); ++i)
            states[i].dwCurrentState = Known(setStates_[i - 1]);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return ReaderWait::TimedOut;
        const ReaderWait result = Wait(states.data(), uint32_t(states.size()),
                                       first ? std::min(left, kFirstSlice) : left);
        if (result == ReaderWait::TimedOut) continue;
        if (result != ReaderWait::Changed) return result;
        if ((states[0].dwEventState & SCARD_STATE_CHANGED) || anyGone()) {
            setKnown_ = false;
            return ReaderWait::Changed;
        }
        // Only a token came or went on a known reader: the reader set is as it was.
        for (size_t i = 1; i < states.size(); ++i) setStates_[i - 1] = states[i].dwEventState;
    }
}

ReaderWait ReaderEvents::WaitForReader(const ReaderName& name, bool tokenSeen,
                                       std::chrono::milliseconds timeout) {
    if (name != watched_ || !watchedKnown_) {
        watched_ = name;
        watchedKnown_ = false;
        lastMismatch_ = 0;
    }
    ReaderState state{};
    state.szReader = watched_.c_str();
    if (!watchedKnown_) {
        state.dwCurrentState = SCARD_STATE_UNAWARE;
        const ReaderWait learnt = Wait(&state, 1, std::chrono::milliseconds(0));
        if (learnt == ReaderWait::Woken || learnt == ReaderWait::Failed) return learnt;
        watchedState_ = state.dwEventState;
        watchedKnown_ = true;
    }
    // A reader the resource manager does not know reports nothing: the caller keeps its pace.
    if (ReaderGone(watchedState_)) {
        watchedKnown_ = false;
        return ReaderWait::Failed;
    }
    // The state changed since the caller looked, or the caller saw something else than the
    // resource manager reports (a token that will not answer, a reader held exclusively). The
    // first time for a state, look again at once; after that, at the caller's pace.
    if (TokenPresent(watchedState_) != tokenSeen) {
        if (lastMismatch_ == watchedState_) return ReaderWait::Failed;
        lastMismatch_ = watchedState_;
        return ReaderWait::Changed;
    }
    lastMismatch_ = 0;

    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (bool first = true;; first = false) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return ReaderWait::TimedOut;
        state.dwCurrentState = Known(watchedState_);
        const ReaderWait result = Wait(&state, 1, first ? std::min(left, kFirstSlice) : left);
        if (result == ReaderWait::TimedOut) continue;
        if (result == ReaderWait::Changed) watchedState_ = state.dwEventState;
        return result;
    }
}

ReaderEvents::Presence ReaderEvents::WatchedPresence() const {
    if (!watchedKnown_ || ReaderGone(watchedState_)) return Presence::kUnknown;
    return TokenPresent(watchedState_) ? Presence::kToken : Presence::kNoToken;
}
