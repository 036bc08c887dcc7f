// Base32: any bytes through the encoder and back, and any text through the decoder and back.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "seeds/base32.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

bool InAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '2' && c <= '7');
}

// The room the decoder may write for text: 5 bytes for each group of up to 8 characters. The
// buffer is exactly that large, so a write beyond it is caught.
std::vector<uint8_t> DecodeRoom(const char* text) {
    return std::vector<uint8_t>(5 * ((std::strlen(text) + 7) / 8));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Bytes -> text -> bytes: the same bytes, but for trailing zero bytes, which the decoder's
    // length rule drops.
    const std::string text = Base32Encode(data, size);
    FUZZ_CHECK(text.size() == (size * 8 + 4) / 5);
    for (char c : text) FUZZ_CHECK(InAlphabet(c));
    std::vector<uint8_t> back = DecodeRoom(text.c_str());
    const int length = Base32Decode(text.c_str(), back.data());
    size_t expected = size;
    while (expected > 0 && data[expected - 1] == 0) --expected;
    FUZZ_CHECK(length >= 0 && static_cast<size_t>(length) == expected);
    FUZZ_CHECK(Same(back.data(), data, expected));

    // Text -> bytes -> text -> bytes: any text decodes to bytes that survive a round trip.
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<uint8_t> decoded = DecodeRoom(input.c_str());
    const int count = Base32Decode(input.c_str(), decoded.data());
    FUZZ_CHECK(count >= 0 && static_cast<size_t>(count) <= decoded.size());
    FUZZ_CHECK(count == 0 || decoded[static_cast<size_t>(count) - 1] != 0);
    // Only the alphabet characters at the start of the text count.
    size_t run = 0;
    while (InAlphabet(input.c_str()[run])) ++run;
    const std::string prefix = input.substr(0, run);
    std::vector<uint8_t> fromPrefix = DecodeRoom(prefix.c_str());
    FUZZ_CHECK(Base32Decode(prefix.c_str(), fromPrefix.data()) == count);
    FUZZ_CHECK(Same(fromPrefix.data(), decoded.data(), static_cast<size_t>(count)));

    const std::string again = Base32Encode(decoded.data(), static_cast<size_t>(count));
    std::vector<uint8_t> twice = DecodeRoom(again.c_str());
    FUZZ_CHECK(Base32Decode(again.c_str(), twice.data()) == count);
    FUZZ_CHECK(Same(twice.data(), decoded.data(), static_cast<size_t>(count)));
    return 0;
}
