// A PC/SC layer without pcscd for the token library's code: the SCard* functions that
// tokenlib/card_link.cpp calls, answered by a script. A program links it (with the library's
// objects, brasmid_core) instead of pcsc-lite, and then reaches no real reader.
#pragma once

#include <winscard.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "tokensim/token_card.h"

// The token library's entry points, which such a program calls directly.
extern "C" {
int CardReadSnAndTime(const char* reader, char* serial, int* serialLen, char* time, int* timeLen);
int CardVerify(const char* reader, const char* key);
int CardSetTime(const char* reader, const char* key, const char* utcTime);
int CardBurnSeed(const char* reader, const char* key, unsigned char* seed, int seedLen);
int CardSeal(const char* reader, const char* key);
}

namespace scripted_pcsc {

using Bytes = std::vector<uint8_t>;

// What the layer is asked, answered by the test. By default every step succeeds.
class Script {
  public:
    virtual ~Script() = default;
    virtual LONG EstablishContext() { return SCARD_S_SUCCESS; }
    // SCardConnect to the named reader.
    virtual LONG Connect(const char* /*reader*/) { return SCARD_S_SUCCESS; }
    virtual LONG BeginTransaction() { return SCARD_S_SUCCESS; }
    // SCardGetStatusChange and SCardCancel on a context.
    virtual LONG GetStatusChange(DWORD /*timeout*/, SCARD_READERSTATE* /*states*/,
                                 DWORD /*count*/) {
        return SCARD_E_TIMEOUT;
    }
    virtual LONG Cancel() { return SCARD_S_SUCCESS; }
    // One command APDU; fills the answer (data and status word) or fails.
    virtual LONG Transmit(const Bytes& command, Bytes& answer) = 0;
};

// The script of all later calls; nullptr makes every call fail as without a daemon.
void SetScript(Script* script);

// Handles given out and not given back yet, and transactions begun and not ended.
struct Outstanding {
    int contexts;
    int cards;
    int transactions;
};
Outstanding Held();

// A simulated token behind the layer: the simulator's own answers, which the test may change on
// their way (cut, flip, replace) or turn into a PC/SC failure.
class SimulatedToken : public Script {
  public:
    // The default key of a factory-fresh token.
    static constexpr char kDefaultKey[] = "57EE78C05FFF6B5D0AC061C6E5635B4B";

    explicit SimulatedToken(TokenConfig config = DefaultConfig());
    ~SimulatedToken() override;

    static TokenConfig DefaultConfig();

    // Sees each command and the token's answer; returns SCARD_S_SUCCESS to deliver the answer
    // (changed or not), or a failure for SCardTransmit to report instead.
    using Alter = std::function<LONG(const Bytes& command, Bytes& answer)>;
    void SetAlter(Alter alter) { alter_ = std::move(alter); }

    TokenCard& Card() { return card_; }
    LONG Transmit(const Bytes& command, Bytes& answer) override;

  private:
    TokenCard card_;
    Alter alter_;
};

}  // namespace scripted_pcsc
