// The UTC clock text that CardSetTime takes: what parses formats back to the same text and lies
// within the token's range; CardSetTime refuses everything else before it sends anything.
#include <cstdint>
#include <cstring>
#include <string>

#include "tests/fuzz/fuzz_check.h"
#include "tests/support/scripted_pcsc.h"
#include "tokenlib/protocol.h"
#include "tokenlib/time_text.h"

namespace {

// No token library call here ever verifies, so CardSetTime has no session to send in: anything
// it would send is counted.
class CountingReader : public scripted_pcsc::Script {
  public:
    LONG Transmit(const scripted_pcsc::Bytes&, scripted_pcsc::Bytes&) override {
        ++commands;
        return SCARD_E_NO_SMARTCARD;
    }
    int commands = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CountingReader reader;
    scripted_pcsc::SetScript(&reader);

    const std::string text(reinterpret_cast<const char*>(data), size);
    int64_t seconds = -1;
    const bool parsed = ParseTimeText(text.c_str(), seconds);
    if (parsed) {
        FUZZ_CHECK(seconds >= 0 && seconds <= token_protocol::kLatestClock);
        FUZZ_CHECK(FormatTimeText(seconds) == text.c_str());
    }
    const int result =
        CardSetTime("Fuzz Reader 00 00", scripted_pcsc::SimulatedToken::kDefaultKey, text.c_str());
    FUZZ_CHECK(result == (parsed ? -4 : -1));  // -4: a good text, but no session
    FUZZ_CHECK(reader.commands == 0);

    // Every clock the token takes has a text that parses back to it.
    if (size >= 8) {
        uint64_t value = 0;
        std::memcpy(&value, data, 8);
        const int64_t clock =
            static_cast<int64_t>(value % (static_cast<uint64_t>(token_protocol::kLatestClock) + 1));
        int64_t back = -1;
        FUZZ_CHECK(ParseTimeText(FormatTimeText(clock).c_str(), back) && back == clock);
    }
    return 0;
}
