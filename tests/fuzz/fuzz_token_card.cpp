// The token simulator's answers to command APDUs. An input is a script of steps: raw commands,
// and genuine ones built with our own library's cryptography (authentication, secured commands),
// so that the fuzzer reaches the payload handling behind the MAC.
//
// Checks: every answer ends in a status word of the protocol's table, with data only on 90 00;
// a genuine secured command in a live session is done, or refused for the token's state alone,
// and answered with the response MAC our library expects; the token cryptogram is the one our
// library expects; raw, altered and replayed commands never change the seed, the sealed flag or
// the clock.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <optional>
#include <set>

#include "tests/fuzz/fuzz_check.h"
#include "tokenlib/protocol.h"
#include "tokenlib/secure_channel.h"
#include "tokensim/sim_crypto.h"
#include "tokensim/token_card.h"

using namespace token_protocol;

namespace {

const char kKeyHex[] = "57EE78C05FFF6B5D0AC061C6E5635B4B";

const std::set<uint16_t> kStatusWords = {kSwOk,
                                         kSwAuthenticationFailed,
                                         kSwWrongLength,
                                         kSwSecurityNotSatisfied,
                                         kSwConditionsNotSatisfied,
                                         kSwSealed,
                                         kSwWrongMac,
                                         kSwWrongData,
                                         kSwNotFound,
                                         kSwWrongP1P2,
                                         kSwInsNotSupported,
                                         kSwClaNotSupported};

Block ToBlock(const Bytes& bytes) {
    Block block{};
    std::copy(bytes.begin(), bytes.begin() + static_cast<long>(block.size()), block.begin());
    return block;
}

// What the host knows of the token after the steps so far.
struct Host {
    Block key{};
    bool selectedKnown = true;
    bool selected = false;
    std::optional<Block> challenge;
    std::optional<Block> sessionKey;
    uint32_t counter = 0;
    Bytes lastAccepted;  // the last secured command the token accepted, for replays
};

uint16_t StatusOf(const Bytes& answer) {
    return static_cast<uint16_t>(answer[answer.size() - 2] << 8 | answer[answer.size() - 1]);
}

// Every answer: a status word of the table; data only with 90 00.
uint16_t CheckAnswer(const Bytes& answer) {
    FUZZ_CHECK(answer.size() >= 2);
    const uint16_t sw = StatusOf(answer);
    FUZZ_CHECK(kStatusWords.count(sw) == 1);
    if (sw != kSwOk) FUZZ_CHECK(answer.size() == 2);
    return sw;
}

struct Lasting {
    Bytes seed;
    bool sealed;
    int64_t clockOffset;
    bool operator==(const Lasting&) const = default;
};

Lasting LastingState(TokenCard& card) {
    return {card.Config().seed, card.Config().sealed, card.Config().clockOffset};
}

// What a genuine secured command in a live session must give, from the token's state alone.
uint16_t ExpectedStatus(const TokenCard& card, uint8_t ins, const Bytes& payload) {
    switch (ins) {
        case kInsWriteSeed:
            if (payload.empty() || payload.size() > kMaxSeedLength) return kSwWrongData;
            return card.Config().sealed ? kSwSealed : kSwOk;
        case kInsSetClock: {
            if (payload.size() != 8) return kSwWrongData;
            uint64_t clock = 0;
            for (uint8_t b : payload) clock = clock << 8 | b;
            return clock > static_cast<uint64_t>(kLatestClock) ? kSwWrongData : kSwOk;
        }
        default:
            return payload.empty() ? kSwOk : kSwWrongData;
    }
}

void Secured(FuzzedDataProvider& in, TokenCard& card, Host& host) {
    const uint8_t ins = in.PickValueInArray({kInsWriteSeed, kInsSetClock, kInsSeal});
    Bytes payload = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 120));
    if (ins == kInsSetClock && in.ConsumeBool()) {  // most clocks are refused: give good ones
        const uint64_t clock = in.ConsumeIntegralInRange<uint64_t>(0, kLatestClock);
        payload.clear();
        for (int shift = 56; shift >= 0; shift -= 8) payload.push_back(uint8_t(clock >> shift));
    }
    const Block sessionKey = host.sessionKey.value_or(Block{});
    const uint32_t counter = host.counter + 1;
    Bytes apdu = CommandApdu(kClaSecured, ins,
                             WrapCommand(sessionKey, counter, kClaSecured, ins, payload), true);
    // Any bit but those of Le, which no MAC covers.
    const bool altered = in.ConsumeBool();
    if (altered) {
        const size_t at = in.ConsumeIntegralInRange<size_t>(0, apdu.size() - 2);
        apdu[at] ^= static_cast<uint8_t>(1u << in.ConsumeIntegralInRange(0, 7));
    }
    const bool inSession = host.sessionKey && card.InSession();
    const Lasting before = LastingState(card);
    const Bytes answer = card.Process(apdu);
    const uint16_t sw = CheckAnswer(answer);

    if (altered || !inSession) {
        FUZZ_CHECK(sw != kSwOk);
        FUZZ_CHECK(LastingState(card) == before);
    } else {
        const uint16_t expected = ExpectedStatus(card, ins, payload);
        if (host.selectedKnown && host.selected) {
            FUZZ_CHECK(sw == expected);
        } else {
            FUZZ_CHECK(sw == expected || sw == kSwConditionsNotSatisfied);
        }
    }
    if (sw == kSwOk) {
        const Block mac = ResponseMac(sessionKey, counter, kClaSecured, ins);
        FUZZ_CHECK(answer.size() == 18 && std::equal(mac.begin(), mac.end(), answer.begin()));
        if (ins == kInsWriteSeed) FUZZ_CHECK(card.Config().seed == payload);
        if (ins == kInsSeal) FUZZ_CHECK(card.Config().sealed);
        if (ins == kInsSetClock) {
            int64_t clock = 0;
            for (uint8_t b : payload) clock = clock << 8 | b;
            const int64_t drift = card.ClockAt(HostUtcNow()) - clock;
            FUZZ_CHECK(drift >= -2 && drift <= 2);
            if (card.Config().setClockClearsSeed) FUZZ_CHECK(card.Config().seed.empty());
        }
        host.counter = counter;
        host.selectedKnown = true;
        host.selected = true;
        host.lastAccepted = apdu;
    }
    // A refusal of the secured command itself ends the token's session; one before it does not.
    if (!card.InSession()) host.sessionKey.reset();
}

// A command of a selected application: 90 00 when selected, 69 85 when not; either teaches the
// host the selection.
void ExpectSelection(Host& host, uint16_t sw) {
    if (host.selectedKnown) FUZZ_CHECK(sw == (host.selected ? kSwOk : kSwConditionsNotSatisfied));
    FUZZ_CHECK(sw == kSwOk || sw == kSwConditionsNotSatisfied);
    host.selectedKnown = true;
    host.selected = sw == kSwOk;
}

void Authenticate(FuzzedDataProvider& in, TokenCard& card, Host& host) {
    Block key = host.key;
    const bool wrongKey = in.ConsumeBool();
    if (wrongKey) key[in.ConsumeIntegralInRange<size_t>(0, 15)] ^= 0x5A;
    Block hostNonce{};
    const Bytes nonce = in.ConsumeBytes<uint8_t>(16);
    std::copy(nonce.begin(), nonce.end(), hostNonce.begin());
    const Block tokenNonce = host.challenge.value_or(Block{});
    const Authentication auth = ::Authenticate(key, tokenNonce, hostNonce);
    const Lasting before = LastingState(card);
    const Bytes answer =
        card.Process(CommandApdu(kClaProprietary, kInsExternalAuthenticate, auth.request, true));
    const uint16_t sw = CheckAnswer(answer);
    FUZZ_CHECK(LastingState(card) == before);
    const bool known = host.challenge && host.selectedKnown && host.selected;
    host.challenge.reset();  // one attempt per challenge
    host.sessionKey.reset();
    if (known) {
        FUZZ_CHECK(sw == (wrongKey ? kSwAuthenticationFailed : kSwOk));
    } else {
        FUZZ_CHECK(sw != kSwOk || !wrongKey);
    }
    if (sw == kSwOk) {
        FUZZ_CHECK(answer.size() == 18 &&
                   std::equal(auth.expected.begin(), auth.expected.end(), answer.begin()));
        host.sessionKey = auth.sessionKey;
        host.counter = 0;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    TokenConfig config;
    ParseHex(kKeyHex, config.customerKey);
    config.sealed = in.ConsumeBool();
    config.setClockClearsSeed = in.ConsumeBool();
    if (in.ConsumeBool()) config.seed = Bytes(20, 0x31);
    TokenCard card(config);
    Host host;
    host.key = ToBlock(config.customerKey);

    while (in.remaining_bytes() > 0) {
        switch (in.ConsumeIntegralInRange(0, 7)) {
            case 0: {  // a raw command
                const Lasting before = LastingState(card);
                const Bytes apdu = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange(0, 270));
                CheckAnswer(card.Process(apdu));
                FUZZ_CHECK(LastingState(card) == before);
                // What it did to the selection and the challenge is left open.
                host.selectedKnown = false;
                host.challenge.reset();
                if (!card.InSession()) host.sessionKey.reset();
                break;
            }
            case 1: {
                Bytes select = {kClaIso, kInsSelect, 0x04, 0x00, sizeof kAid};
                select.insert(select.end(), std::begin(kAid), std::end(kAid));
                const uint16_t sw = CheckAnswer(card.Process(select));
                FUZZ_CHECK(sw == kSwOk);
                host.selectedKnown = true;
                host.selected = true;
                break;
            }
            case 2: {
                const Bytes answer =
                    card.Process(CommandApdu(kClaProprietary, kInsReadInfo, {}, true));
                const uint16_t sw = CheckAnswer(answer);
                ExpectSelection(host, sw);
                if (sw == kSwOk) {
                    const std::string& serial = card.Config().serial;
                    FUZZ_CHECK(answer.size() == 1 + serial.size() + 8 + 1 + 2);
                    FUZZ_CHECK(answer[0] == serial.size());
                    const uint8_t flags = answer[1 + serial.size() + 8];
                    FUZZ_CHECK(((flags & kFlagSealed) != 0) == card.Config().sealed);
                    FUZZ_CHECK(((flags & kFlagSeeded) != 0) == !card.Config().seed.empty());
                }
                break;
            }
            case 3: {
                const Bytes answer = card.Process(CommandApdu(kClaIso, kInsGetChallenge, {}, true));
                const uint16_t sw = CheckAnswer(answer);
                host.sessionKey.reset();
                host.challenge.reset();
                ExpectSelection(host, sw);
                if (sw == kSwOk) {
                    FUZZ_CHECK(answer.size() == kNonceLength + 2);
                    host.challenge = ToBlock(answer);
                }
                FUZZ_CHECK(!card.InSession());
                break;
            }
            case 4:
                Authenticate(in, card, host);
                break;
            case 5:
                Secured(in, card, host);
                break;
            case 6: {  // a replay of the last secured command that was done
                if (host.lastAccepted.empty()) break;
                const Lasting before = LastingState(card);
                const uint16_t sw = CheckAnswer(card.Process(host.lastAccepted));
                FUZZ_CHECK(sw != kSwOk);
                FUZZ_CHECK(LastingState(card) == before);
                if (!card.InSession()) host.sessionKey.reset();
                break;
            }
            case 7:  // lifted and laid on again
                card.PowerOff();
                host = Host();
                host.key = ToBlock(config.customerKey);
                break;
        }
    }
    return 0;
}
