// Our token library's five entry points over a scripted PC/SC layer whose answers are the token
// simulator's own, passed on, cut short, bit-flipped, replaced or turned into PC/SC failures as
// the input says.
//
// Checks: a call reports 0 only when every answer of the call ended in 90 00 and every answer
// that carries a MAC (the token cryptogram, the response MACs) is the genuine token's; a reported
// burn, clock or seal is really on the token; the serial and clock texts stay within their
// buffers, are zero-terminated and match their lengths, and are empty after a failure; every
// result is one the library documents; no PC/SC handle or transaction is left open.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_check.h"
#include "tests/support/scripted_pcsc.h"
#include "tokenlib/host_random.h"
#include "tokenlib/protocol.h"
#include "tokenlib/time_text.h"
#include "tokensim/sim_crypto.h"

using namespace token_protocol;
using scripted_pcsc::Bytes;

namespace {

const char kReader[] = "Fuzz Reader 00 00";
const char kKey[] = "57EE78C05FFF6B5D0AC061C6E5635B4B";
const char kOtherKey[] = "00112233445566778899AABBCCDDEEFF";

const LONG kFailures[] = {SCARD_E_NO_SMARTCARD, SCARD_W_REMOVED_CARD, SCARD_E_NOT_TRANSACTED,
                          SCARD_E_NO_SERVICE,   SCARD_E_TIMEOUT,      SCARD_W_RESET_CARD};

// The simulator behind the reader; the input decides what becomes of each step.
class FuzzedReader : public scripted_pcsc::Script {
  public:
    FuzzedReader(FuzzedDataProvider& in, TokenCard& card) : in_(in), card_(card) {}

    LONG EstablishContext() override { return Fails() ? in_.PickValueInArray(kFailures) : 0; }
    LONG Connect(const char*) override { return Fails() ? in_.PickValueInArray(kFailures) : 0; }
    LONG BeginTransaction() override { return Fails() ? in_.PickValueInArray(kFailures) : 0; }

    LONG Transmit(const Bytes& command, Bytes& answer) override {
        const Bytes genuine = card_.Process(command);
        answer = genuine;
        LONG result = SCARD_S_SUCCESS;
        switch (in_.ConsumeIntegralInRange(0, 9)) {
            case 0:  // cut short
                answer.resize(in_.ConsumeIntegralInRange<size_t>(0, answer.size()));
                break;
            case 1:  // a bit flipped
                answer[in_.ConsumeIntegralInRange<size_t>(0, answer.size() - 1)] ^=
                    static_cast<uint8_t>(1u << in_.ConsumeIntegralInRange(0, 7));
                break;
            case 2:  // replaced
                answer = in_.ConsumeBytes<uint8_t>(in_.ConsumeIntegralInRange(0, 270));
                break;
            case 3:  // the status word replaced
                answer[answer.size() - 2] = in_.ConsumeIntegral<uint8_t>();
                answer[answer.size() - 1] = in_.ConsumeIntegral<uint8_t>();
                break;
            case 4:
                result = in_.PickValueInArray(kFailures);
                break;
            default:  // passed on as the token gave it
                break;
        }
        const bool macCarried = command.size() > 1 && (command[0] == kClaSecured ||
                                                       command[1] == kInsExternalAuthenticate);
        if (result != SCARD_S_SUCCESS || answer.size() < 2 || answer[answer.size() - 2] != 0x90 ||
            answer[answer.size() - 1] != 0x00 || (macCarried && answer != genuine)) {
            callMayFail = true;
        }
        // What the library got back from READ INFO, for the texts it reports.
        if (result == SCARD_S_SUCCESS && command.size() > 1 && command[1] == kInsReadInfo)
            lastInfo = answer;
        return result;
    }

    // Set when an answer of the current call was anything but the genuine token's 90 00.
    bool callMayFail = false;
    Bytes lastInfo;

  private:
    // Most steps go through; a failure is a byte's rarer values.
    bool Fails() { return in_.ConsumeIntegral<uint8_t>() >= 240; }

    FuzzedDataProvider& in_;
    TokenCard& card_;
};

bool DocumentedResult(int result) {
    if (result >= -4 && result <= 0) return true;
    const int sw1 = result >> 8;
    return result > 0 && result <= 0xFFFF && result != 0x9000 &&
           ((sw1 & 0xF0) == 0x60 || (sw1 & 0xF0) == 0x90);
}

const char* PickKey(FuzzedDataProvider& in, std::string& own) {
    switch (in.ConsumeIntegralInRange(0, 5)) {
        case 0:
            return kOtherKey;
        case 1:
            own = in.ConsumeRandomLengthString(40);
            return own.c_str();
        case 2:
            return nullptr;
        default:
            return kKey;
    }
}

Block ThrowingNonce() {
    throw std::bad_alloc();
}

int Read(FuzzedDataProvider& in, FuzzedReader& reader) {
    // Buffers exactly as large as the room given, so that a write beyond them is caught.
    const int serialRoom = in.ConsumeIntegralInRange(0, 40);
    const int timeRoom = in.ConsumeIntegralInRange(0, 70);
    std::unique_ptr<char[]> serial(new char[static_cast<size_t>(serialRoom)]);
    std::unique_ptr<char[]> time(new char[static_cast<size_t>(timeRoom)]);
    std::memset(serial.get(), 'x', static_cast<size_t>(serialRoom));
    std::memset(time.get(), 'x', static_cast<size_t>(timeRoom));
    int serialLen = serialRoom;
    int timeLen = timeRoom;
    reader.lastInfo.clear();
    const int result = CardReadSnAndTime(kReader, serial.get(), &serialLen, time.get(), &timeLen);
    FUZZ_CHECK(DocumentedResult(result));
    if (serialRoom < 1 || timeRoom < 1) {
        FUZZ_CHECK(result == -1);
        return result;
    }
    const size_t serialText = strnlen(serial.get(), static_cast<size_t>(serialRoom));
    const size_t timeText = strnlen(time.get(), static_cast<size_t>(timeRoom));
    FUZZ_CHECK(serialText < static_cast<size_t>(serialRoom));  // zero-terminated inside
    FUZZ_CHECK(timeText < static_cast<size_t>(timeRoom));
    if (result != 0) {
        FUZZ_CHECK(serialText == 0 && timeText == 0);
        return result;
    }
    FUZZ_CHECK(!reader.callMayFail);
    FUZZ_CHECK(serialLen == static_cast<int>(serialText) && timeLen == static_cast<int>(timeText));
    // The serial the token sent, printable; the clock as the program's time field shows it.
    const Bytes& info = reader.lastInfo;
    FUZZ_CHECK(info.size() > 1 && info[0] == serialText &&
               std::memcmp(info.data() + 1, serial.get(), serialText) == 0);
    for (size_t i = 0; i < serialText; ++i) FUZZ_CHECK(serial[i] >= 0x20 && serial[i] <= 0x7E);
    int slashes = 0;
    for (size_t i = 0; i < timeText; ++i) {
        FUZZ_CHECK((time[i] >= '0' && time[i] <= '9') || time[i] == '/');
        slashes += time[i] == '/';
    }
    FUZZ_CHECK(slashes == 5 && timeText >= 19);
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    TokenConfig config;
    ParseHex(kKey, config.customerKey);
    config.sealed = in.ConsumeBool();
    config.setClockClearsSeed = in.ConsumeBool();
    TokenCard card(config);
    FuzzedReader reader(in, card);
    scripted_pcsc::SetScript(&reader);

    // No session of an earlier input: a verify that cannot reach the reader drops it.
    {
        struct Unreachable : scripted_pcsc::Script {
            LONG EstablishContext() override { return SCARD_E_NO_SERVICE; }
            LONG Transmit(const Bytes&, Bytes&) override { return SCARD_E_NO_SERVICE; }
        } unreachable;
        scripted_pcsc::SetScript(&unreachable);
        FUZZ_CHECK(CardVerify(kReader, kKey) == -2);
        scripted_pcsc::SetScript(&reader);
    }

    while (in.remaining_bytes() > 0) {
        reader.callMayFail = false;
        std::string keyText;
        int result = 0;
        switch (in.ConsumeIntegralInRange(0, 6)) {
            case 0:
                result = Read(in, reader);
                break;
            case 1:
                result = CardVerify(kReader, PickKey(in, keyText));
                if (result == 0) FUZZ_CHECK(card.InSession());
                break;
            case 2: {
                const int length = in.ConsumeIntegralInRange(-1, 100);
                std::vector<unsigned char> seed =
                    in.ConsumeBytes<unsigned char>(static_cast<size_t>(std::max(length, 0)));
                seed.resize(static_cast<size_t>(std::max(length, 0)));
                result = CardBurnSeed(kReader, PickKey(in, keyText),
                                      seed.empty() ? nullptr : seed.data(), length);
                if (result == 0) FUZZ_CHECK(card.Config().seed == Bytes(seed.begin(), seed.end()));
                break;
            }
            case 3: {
                const std::string text =
                    in.ConsumeBool()
                        ? FormatTimeText(in.ConsumeIntegralInRange<int64_t>(0, kLatestClock))
                        : in.ConsumeRandomLengthString(30);
                result = CardSetTime(kReader, PickKey(in, keyText), text.c_str());
                if (result == 0) {
                    int64_t clock = 0;
                    FUZZ_CHECK(ParseTimeText(text.c_str(), clock));
                    const int64_t drift = card.ClockAt(HostUtcNow()) - clock;
                    FUZZ_CHECK(drift >= -2 && drift <= 2);
                }
                break;
            }
            case 4:
                result = CardSeal(kReader, PickKey(in, keyText));
                if (result == 0) FUZZ_CHECK(card.Config().sealed);
                break;
            case 5:  // lifted and laid on again
                card.PowerOff();
                break;
            case 6:  // no random numbers for the next verify
                SetNonceSourceForTesting(&ThrowingNonce);
                result = CardVerify(kReader, kKey);
                SetNonceSourceForTesting(nullptr);
                FUZZ_CHECK(result != 0);
                break;
        }
        FUZZ_CHECK(DocumentedResult(result));
        if (result == 0) FUZZ_CHECK(!reader.callMayFail);
        const scripted_pcsc::Outstanding held = scripted_pcsc::Held();
        FUZZ_CHECK(held.contexts == 0 && held.cards == 0 && held.transactions == 0);
    }
    scripted_pcsc::SetScript(nullptr);
    return 0;
}
