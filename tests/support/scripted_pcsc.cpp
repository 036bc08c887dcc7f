/*
 * Defines the PC/SC client functions with C linkage and forwards each call to whichever Script is
 * installed, so code linked against them talks to a test's script and no daemon is involved.
 * Context and card handles come from one shared counter. Three counters record contexts, card
 * connections and transactions that have been handed out and not given back, and Held reports
 * them. SimulatedToken installs itself as the script when it is constructed and removes itself
 * when it is destroyed. It answers each transmitted command from its simulated card, and an
 * optional hook may change that answer or turn it into a failure.
 */
#include "tests/support/scripted_pcsc.h"

#include <atomic>

#include "tokensim/sim_crypto.h"

namespace scripted_pcsc {
namespace {

// Each function copies this into a local first, so its null check and its call use the same
// pointer even if SetScript runs meanwhile.
std::atomic<Script*> g_script{nullptr};
// Starts at 1 so that handles given out are nonzero, since every function below rejects handle 0
// as invalid.
std::atomic<LONG> g_nextHandle{1};
// These counts rise only after a successful establish, connect or begin, and fall on every
// release, disconnect or end with a nonzero handle. Held therefore reads zero once each successful
// call has been matched.
std::atomic<int> g_contexts{0};
std::atomic<int> g_cards{0};
std::atomic<int> g_transactions{0};

}  // namespace

void SetScript(Script* script) {
    g_script = script;
}

Outstanding Held() {
    return {g_contexts.load(), g_cards.load(), g_transactions.load()};
}

SimulatedToken::SimulatedToken(TokenConfig config) : card_(std::move(config)) {
    SetScript(this);
}

SimulatedToken::~SimulatedToken() {
    SetScript(nullptr);
}

TokenConfig SimulatedToken::DefaultConfig() {
    TokenConfig config;
    ParseHex(kDefaultKey, config.customerKey);
    return config;
}

LONG SimulatedToken::Transmit(const Bytes& command, Bytes& answer) {
    answer = card_.Process(command);
    // Without a hook the simulator's answer goes out as it is. A hook may edit answer in place,
    // and its return value becomes SCardTransmit's result.
    return alter_ ? alter_(command, answer) : SCARD_S_SUCCESS;
}

}  // namespace scripted_pcsc

using scripted_pcsc::g_cards;
using scripted_pcsc::g_contexts;
using scripted_pcsc::g_nextHandle;
using scripted_pcsc::g_script;
using scripted_pcsc::g_transactions;

extern "C" {

const SCARD_IO_REQUEST g_rgSCardT0Pci = {SCARD_PROTOCOL_T0, sizeof(SCARD_IO_REQUEST)};
const SCARD_IO_REQUEST g_rgSCardT1Pci = {SCARD_PROTOCOL_T1, sizeof(SCARD_IO_REQUEST)};
const SCARD_IO_REQUEST g_rgSCardRawPci = {SCARD_PROTOCOL_RAW, sizeof(SCARD_IO_REQUEST)};

LONG SCardEstablishContext(DWORD, LPCVOID, LPCVOID, LPSCARDCONTEXT context) {
    scripted_pcsc::Script* script = g_script;
    // With no script installed, every call fails with SCARD_E_NO_SERVICE, as it would with no
    // daemon running. The handle is written only on success.
    LONG result = script ? script->EstablishContext() : SCARD_E_NO_SERVICE;
    if (result != SCARD_S_SUCCESS) return result;
    *context = g_nextHandle++;
    ++g_contexts;
    return SCARD_S_SUCCESS;
}

LONG SCardReleaseContext(SCARDCONTEXT context) {
    if (context == 0) return SCARD_E_INVALID_HANDLE;
    --g_contexts;
    return SCARD_S_SUCCESS;
}

LONG SCardConnect(SCARDCONTEXT context, LPCSTR reader, DWORD, DWORD, LPSCARDHANDLE card,
                  LPDWORD protocol) {
    scripted_pcsc::Script* script = g_script;
    if (context == 0) return SCARD_E_INVALID_HANDLE;
    LONG result = script ? script->Connect(reader) : SCARD_E_NO_SERVICE;
    if (result != SCARD_S_SUCCESS) return result;
    *card = g_nextHandle++;
    *protocol = SCARD_PROTOCOL_T1;
    ++g_cards;
    return SCARD_S_SUCCESS;
}

LONG SCardDisconnect(SCARDHANDLE card, DWORD) {
    if (card == 0) return SCARD_E_INVALID_HANDLE;
    --g_cards;
    return SCARD_S_SUCCESS;
}

LONG SCardGetStatusChange(SCARDCONTEXT context, DWORD timeout, SCARD_READERSTATE* states,
                          DWORD count) {
    scripted_pcsc::Script* script = g_script;
    if (context == 0) return SCARD_E_INVALID_HANDLE;
    return script ? script->GetStatusChange(timeout, states, count) : SCARD_E_NO_SERVICE;
}

LONG SCardCancel(SCARDCONTEXT context) {
    scripted_pcsc::Script* script = g_script;
    if (context == 0) return SCARD_E_INVALID_HANDLE;
    return script ? script->Cancel() : SCARD_E_NO_SERVICE;
}

LONG SCardBeginTransaction(SCARDHANDLE card) {
    scripted_pcsc::Script* script = g_script;
    if (card == 0) return SCARD_E_INVALID_HANDLE;
    LONG result = script ? script->BeginTransaction() : SCARD_E_NO_SERVICE;
    // Only a successful begin is counted, while an end with any nonzero handle is counted.
    if (result == SCARD_S_SUCCESS) ++g_transactions;
    return result;
}

LONG SCardEndTransaction(SCARDHANDLE card, DWORD) {
    if (card == 0) return SCARD_E_INVALID_HANDLE;
    --g_transactions;
    return SCARD_S_SUCCESS;
}

// As pcsc-lite: an answer longer than the caller's room is SCARD_E_INSUFFICIENT_BUFFER.
LONG SCardTransmit(SCARDHANDLE card, const SCARD_IO_REQUEST*, LPCBYTE command, DWORD length,
                   SCARD_IO_REQUEST*, LPBYTE answer, LPDWORD answerLength) {
    scripted_pcsc::Script* script = g_script;
    if (card == 0) return SCARD_E_INVALID_HANDLE;
    if (!script) return SCARD_E_NO_SERVICE;
    scripted_pcsc::Bytes out;
    LONG result = script->Transmit(scripted_pcsc::Bytes(command, command + length), out);
    if (result != SCARD_S_SUCCESS) return result;
    // Example: a 258-byte answer for a 256-byte buffer sets *answerLength to 258 and copies
    // nothing, so the caller learns the size it needs.
    if (out.size() > *answerLength) {
        *answerLength = static_cast<DWORD>(out.size());
        return SCARD_E_INSUFFICIENT_BUFFER;
    }
    std::copy(out.begin(), out.end(), answer);
    *answerLength = static_cast<DWORD>(out.size());
    return SCARD_S_SUCCESS;
}

}  // extern "C"
