// The hex codec: any bytes through BytesToHex and back, and any text through HexToBytes, which
// writes exactly half its length in bytes.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "keys/hex.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int count = static_cast<int>(size < 1023 ? size : 1023);
    std::u16string text;
    BytesToHex(count, data, text);
    FUZZ_CHECK(text.size() == 2 * static_cast<size_t>(count));
    for (char16_t c : text) FUZZ_CHECK((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'));

    // Exactly as large as the bytes, so that a write beyond them is caught.
    std::unique_ptr<uint8_t[]> back(new uint8_t[static_cast<size_t>(count)]);
    HexToBytes(text, back.get());
    FUZZ_CHECK(Same(back.get(), data, static_cast<size_t>(count)));
    // Lower-case digits give the same bytes.
    std::u16string lower = text;
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'F') c = static_cast<char16_t>(c - u'A' + u'a');
    HexToBytes(lower, back.get());
    FUZZ_CHECK(Same(back.get(), data, static_cast<size_t>(count)));

    // Any UTF-16 text: floor(length / 2) bytes, nothing more.
    std::u16string any(size / 2, u'\0');
    if (!any.empty()) std::memcpy(any.data(), data, any.size() * 2);
    std::unique_ptr<uint8_t[]> out(new uint8_t[any.size() / 2]);
    HexToBytes(any, out.get());
    return 0;
}
