#include "cli/reader_presence.h"

#ifdef _WIN32
#include <windows.h>
#endif
#include <winscard.h>

namespace {

#ifdef _WIN32
using ReaderState = SCARD_READERSTATEW;
LONG GetStatusChange(SCARDCONTEXT context, DWORD ms, ReaderState* states, DWORD count) {
    return SCardGetStatusChangeW(context, ms, states, count);
}
#else
using ReaderState = SCARD_READERSTATE;
LONG GetStatusChange(SCARDCONTEXT context, DWORD ms, ReaderState* states, DWORD count) {
    return SCardGetStatusChange(context, ms, states, count);
}
#endif

}  // namespace

ReaderPresence::~ReaderPresence() {
    DropContext();
}

bool ReaderPresence::EnsureContext() {
    if (context_.load() != 0) return true;
    SCARDCONTEXT context = 0;
    if (SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context) != SCARD_S_SUCCESS)
        return false;
    std::lock_guard<std::mutex> lock(contextLock_);
    context_.store(static_cast<intptr_t>(context));
    return true;
}

void ReaderPresence::DropContext() {
    std::lock_guard<std::mutex> lock(contextLock_);
    if (const intptr_t context = context_.exchange(0); context != 0)
        SCardReleaseContext(static_cast<SCARDCONTEXT>(context));
    known_ = 0;
}

void ReaderPresence::Wake() {
    std::lock_guard<std::mutex> lock(contextLock_);
    if (const intptr_t context = context_.load(); context != 0)
        SCardCancel(static_cast<SCARDCONTEXT>(context));
}

Presence ReaderPresence::Wait(std::chrono::milliseconds timeout) {
    if (!EnsureContext()) return Presence::kUnknown;
    ReaderState state{};
    state.szReader = name_.c_str();
    // Passed back without the flag that only says it changed; the high word counts the reader's
    // events, so a token lifted and laid on again between two waits still ends the next one.
    state.dwCurrentState = known_ & ~DWORD(SCARD_STATE_CHANGED);
    const LONG result = GetStatusChange(static_cast<SCARDCONTEXT>(context_.load()),
                                        known_ == 0 ? 0 : DWORD(timeout.count()), &state, 1);
    if (result == SCARD_E_TIMEOUT || result == SCARD_E_CANCELLED) {
        if (result == SCARD_E_CANCELLED) return Presence::kUnknown;
        state.dwEventState = known_;
    } else if (result != SCARD_S_SUCCESS) {
        // A dead service, or a reader it no longer knows: a fresh context next time.
        DropContext();
        return Presence::kUnknown;
    }
    known_ = state.dwEventState;
    if (known_ & (SCARD_STATE_UNKNOWN | SCARD_STATE_UNAVAILABLE)) {
        known_ = 0;
        return Presence::kUnknown;
    }
    const bool token = (known_ & SCARD_STATE_PRESENT) && !(known_ & SCARD_STATE_MUTE);
    return token ? Presence::kToken : Presence::kNoToken;
}
