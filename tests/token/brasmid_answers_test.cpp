// Our token library's code against a token that answers as a broken or hostile one would: the
// simulator's own answers, changed on their way through a scripted PC/SC layer.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <string>

#include "tests/support/scripted_pcsc.h"
#include "tokenlib/host_random.h"
#include "tokenlib/protocol.h"

namespace {

using scripted_pcsc::Bytes;
using scripted_pcsc::SimulatedToken;
using namespace token_protocol;

// The reader name that every call below passes to the library.
const char kReader[] = "Scripted Reader 00 00";
const char* const kKey = SimulatedToken::kDefaultKey;
// The library's results as the cases below expect them: a malformed or refused answer, no token,
// no open session.
constexpr int kBadResponse = -3;
constexpr int kNoToken = -2;
constexpr int kNoSession = -4;

struct Reading {
    int result;
    std::string serial;
    std::string time;
};

// Both buffers are filled with 'x' first, so that text the library leaves in them shows up;
// strnlen bounds each copy by its buffer, so an unterminated buffer gives its full length of 'x'
// rather than running past it.
Reading Read() {
    char serial[32];
    char time[64];
    std::memset(serial, 'x', sizeof serial);
    std::memset(time, 'x', sizeof time);
    // Each length goes in as the whole room of its buffer.
    int serialLen = sizeof serial;
    int timeLen = sizeof time;
    int result = CardReadSnAndTime(kReader, serial, &serialLen, time, &timeLen);
    return {result, std::string(serial, strnlen(serial, sizeof serial)),
            std::string(time, strnlen(time, sizeof time))};
}

enum class Call { Read, Verify, Burn, SetTime, Seal };

// The secured calls run in a session that an unaltered CardVerify opened just before.
int RunCall(SimulatedToken& token, Call call, SimulatedToken::Alter alter) {
    // Burn, SetTime and Seal need a session, so an unaltered verify comes first and only the
    // secured call's own exchanges are altered; 1000 keeps a failed verify apart from any library
    // result.
    if (call == Call::Burn || call == Call::SetTime || call == Call::Seal) {
        token.SetAlter(nullptr);
        if (CardVerify(kReader, kKey) != 0) return 1000;  // never a result of the library
    }
    token.SetAlter(std::move(alter));
    // Nineteen values are listed and the twentieth byte is zero, a 20-byte seed.
    unsigned char seed[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    switch (call) {
        case Call::Read: {
            Reading reading = Read();
            // A failed read leaves both texts empty.
            if (reading.result != 0 && (!reading.serial.empty() || !reading.time.empty()))
                return 2000;
            // A read that fails but still left text is reported as 2000 instead.
            return reading.result;
        }
        case Call::Verify:
            return CardVerify(kReader, kKey);
        case Call::Burn:
            return CardBurnSeed(kReader, kKey, seed, sizeof seed);
        case Call::SetTime:
            return CardSetTime(kReader, kKey, "2030/01/02/03/04/05");
        case Call::Seal:
            return CardSeal(kReader, kKey);
    }
    // Reached only for a value outside the enum.
    return 3000;
}

// Changes the answer to every command with this instruction byte.
SimulatedToken::Alter On(uint8_t ins, std::function<void(Bytes&)> change) {
    // command[1] is the instruction byte of the command; the size check skips commands too short
    // to have one. Returning success hands the changed answer back as if the exchange went
    // through.
    return [ins, change](const Bytes& command, Bytes& answer) {
        if (command.size() > 1 && command[1] == ins) change(answer);
        return LONG(SCARD_S_SUCCESS);
    };
}

// Overwrites the last two bytes of the answer, its status word: 0x6A82 gives 6A then 82. The
// answer must have at least two bytes.
std::function<void(Bytes&)> StatusWord(uint16_t sw) {
    return [sw](Bytes& answer) {
        answer[answer.size() - 2] = static_cast<uint8_t>(sw >> 8);
        answer[answer.size() - 1] = static_cast<uint8_t>(sw);
    };
}

// Flips the lowest bit of the first byte, which spoils the cryptogram or MAC that starts the
// answer.
std::function<void(Bytes&)> FlipFirstBit() {
    return [](Bytes& answer) { answer[0] ^= 0x01; };
}

// A READ INFO answer of the simulator with other clock bytes.
std::function<void(Bytes&)> Clock(uint64_t clock) {
    return [clock](Bytes& answer) {
        // answer[0] is taken as the length of the field that precedes the clock, so the eight
        // clock bytes start right after it, most significant first; with answer[0] = 14 they land
        // in bytes 15 to 22.
        size_t at = 1 + answer[0];
        for (int i = 7; i >= 0; --i, ++at) answer[at] = static_cast<uint8_t>(clock >> (8 * i));
    };
}

// Only a final 9000 succeeds: 0000 and 1234 come back as a bad response, while 9001 and 6A82 are
// returned as the result itself.
TEST(BrasmidAnswers, OnlyTheGenuineTokensAnswerEndingIn9000Succeeds) {
    struct Case {
        const char* name;
        Call call;
        uint8_t ins;
        std::function<void(Bytes&)> change;
        int result;
    };
    const Case cases[] = {
        {"SELECT 00 00", Call::Read, kInsSelect, StatusWord(0x0000), kBadResponse},
        {"READ INFO 00 00", Call::Read, kInsReadInfo, StatusWord(0x0000), kBadResponse},
        {"READ INFO 12 34", Call::Read, kInsReadInfo, StatusWord(0x1234), kBadResponse},
        {"READ INFO 90 01", Call::Read, kInsReadInfo, StatusWord(0x9001), 0x9001},
        {"READ INFO 6A 82", Call::Read, kInsReadInfo, StatusWord(0x6A82), 0x6A82},
        {"GET CHALLENGE 00 00", Call::Verify, kInsGetChallenge, StatusWord(0x0000), kBadResponse},
        {"EXTERNAL AUTHENTICATE 00 00", Call::Verify, kInsExternalAuthenticate, StatusWord(0x0000),
         kBadResponse},
        {"token cryptogram flipped", Call::Verify, kInsExternalAuthenticate, FlipFirstBit(),
         kBadResponse},
        {"WRITE SEED 00 00", Call::Burn, kInsWriteSeed, StatusWord(0x0000), kBadResponse},
        {"WRITE SEED MAC flipped", Call::Burn, kInsWriteSeed, FlipFirstBit(), kBadResponse},
        {"SET CLOCK MAC flipped", Call::SetTime, kInsSetClock, FlipFirstBit(), kBadResponse},
        {"SEAL 00 00", Call::Seal, kInsSeal, StatusWord(0x0000), kBadResponse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh token for each case, so no session or alteration carries over.
        SimulatedToken token;
        EXPECT_EQ(RunCall(token, c.call, On(c.ins, c.change)), c.result);
        // The library keeps no session that such an answer opened or continued.
        if (c.call != Call::Read) {
            // After a failed secured call, a burn without a new verify has to report that no
            // session is open.
            token.SetAlter(nullptr);
            unsigned char seed[10] = {1};
            EXPECT_EQ(CardBurnSeed(kReader, kKey, seed, sizeof seed), kNoSession);
        }
        // No card connection stays open after a failed call.
        EXPECT_EQ(scripted_pcsc::Held().cards, 0);
    }
    // The unaltered exchanges succeed, so the cases above fail for their change alone.
    for (Call call : {Call::Read, Call::Verify, Call::Burn, Call::SetTime, Call::Seal}) {
        SimulatedToken token;
        EXPECT_EQ(RunCall(token, call, nullptr), 0) << int(call);
    }
}

// 253402300799 is 9999/12/31 23:59:59, the last second with a four-digit year; one second more,
// and any larger value, has to be refused.
TEST(BrasmidAnswers, AClockBeyondWhatCanBeShownIsAMalformedAnswer) {
    struct Case {
        uint64_t clock;
        const char* text;  // nullptr: refused
    };
    const Case cases[] = {
        {0, "1970/01/01/00/00/00"},    {253402300799, "9999/12/31/23/59/59"},
        {253402300800, nullptr},       {0x7FFFFFFFFFFFFFFF, nullptr},
        {0x8000000000000000, nullptr},  // once a signed overflow
        {0xFFFFFFFFFFFFFFFF, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        SimulatedToken token;
        token.SetAlter(On(kInsReadInfo, Clock(c.clock)));
        Reading reading = Read();
        if (c.text) {
            EXPECT_EQ(reading.result, 0);
            EXPECT_EQ(reading.time, c.text);
        } else {
            // A refused clock leaves the serial empty as well as the time.
            EXPECT_EQ(reading.result, kBadResponse);
            EXPECT_EQ(reading.serial, "");
            EXPECT_EQ(reading.time, "");
        }
    }
}

// Only bytes 0x20 to 0x7E pass, space through tilde; control bytes, tab, DEL, bytes from 0x80 up
// and an embedded zero are refused.
TEST(BrasmidAnswers, ASerialThatIsNotPrintableAsciiIsAMalformedAnswer) {
    struct Case {
        std::string serial;
        bool accepted;
    };
    const Case cases[] = {
        {"41720310001234", true}, {" !~", true},
        {"4172\x01", false},      {std::string({'4', '1', '\0', '7', '2'}), false},
        {"4172\x7F", false},      {"4172\x80", false},
        {"4172\xC3\xA9", false},  {"4172\t0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.serial));
        TokenConfig config = SimulatedToken::DefaultConfig();
        // The serial is set in the token's own configuration, so the simulator itself answers with
        // it.
        config.serial = c.serial;
        SimulatedToken token(config);
        Reading reading = Read();
        EXPECT_EQ(reading.result, c.accepted ? 0 : kBadResponse);
        EXPECT_EQ(reading.serial, c.accepted ? c.serial : "");
    }
}

// Throws from the nonce source to check that the library catches the exception at its entry point.
Block ThrowingNonce() {
    throw std::bad_alloc();
}

TEST(BrasmidAnswers, NoExceptionLeavesAnEntryPoint) {
    {
        SimulatedToken token;
        // With nonces failing, CardVerify reports no token and opens no session, so the seal after
        // the source is reset gets no session and the token stays unsealed.
        SetNonceSourceForTesting(&ThrowingNonce);
        EXPECT_EQ(CardVerify(kReader, kKey), kNoToken);
        SetNonceSourceForTesting(nullptr);
        EXPECT_EQ(CardSeal(kReader, kKey), kNoSession);
        EXPECT_FALSE(token.Card().Config().sealed);
    }
    // Whatever throws below the library (here the PC/SC layer), at each command of each call.
    const std::pair<Call, uint8_t> cases[] = {
        {Call::Read, kInsSelect},         {Call::Read, kInsReadInfo},
        {Call::Verify, kInsGetChallenge}, {Call::Verify, kInsExternalAuthenticate},
        {Call::Burn, kInsSelect},         {Call::Burn, kInsWriteSeed},
        {Call::SetTime, kInsSetClock},    {Call::Seal, kInsSeal},
    };
    for (const auto& [call, ins] : cases) {
        SCOPED_TRACE(testing::Message() << "call " << int(call) << ", INS " << int(ins));
        SimulatedToken token;
        // Throws inside the scripted PC/SC layer when the command with this instruction byte goes
        // out; the call has to return no token and leave no card or transaction held.
        auto throwing = [ins = ins](const Bytes& command, Bytes&) -> LONG {
            if (command[1] == ins) throw std::bad_alloc();
            return SCARD_S_SUCCESS;
        };
        EXPECT_EQ(RunCall(token, call, throwing), kNoToken);
        EXPECT_EQ(scripted_pcsc::Held().cards, 0);
        EXPECT_EQ(scripted_pcsc::Held().transactions, 0);
        // A second, unaltered run on the same token shows that nothing stayed locked.
        EXPECT_EQ(RunCall(token, call, nullptr), 0) << "the reader is free again";
    }
}

}  // namespace
