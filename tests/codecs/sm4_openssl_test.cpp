// SM4 against OpenSSL's, for random keys and lengths (OpenSSL is not there for the Windows build).
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <memory>

#include "keys/sm4.h"
#include "tests/codecs/sm4_fixture.h"
#include "tests/codecs/test_bytes.h"

namespace {

// Padding is turned off, so the output is exactly as long as the input, which is always a multiple
// of 16 here; the extra 16 bytes only give room to the final call, and any failure is recorded and
// returns an empty result.
Bytes OpenSslSm4Ecb(const Bytes& key, bool decipher, const Bytes& input) {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    Bytes output(input.size() + 16);
    int written = 0;
    int last = 0;
    // The chain of || stops at the first step that fails, so later calls never run on a context
    // that failed earlier.
    if (!ctx ||
        EVP_CipherInit_ex(ctx.get(), EVP_sm4_ecb(), nullptr, key.data(), nullptr,
                          decipher ? 0 : 1) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1 ||
        EVP_CipherUpdate(ctx.get(), output.data(), &written, input.data(),
                         static_cast<int>(input.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), output.data() + written, &last) != 1) {
        ADD_FAILURE() << "OpenSSL SM4-ECB failed";
        return {};
    }
    output.resize(static_cast<size_t>(written + last));
    return output;
}

TEST_F(Sm4Test, AgreesWithOpenSsl) {
    for (uint32_t round = 0; round < 20; ++round) {
        const Bytes key = RandomBytes(16, 1000 + round);
        // round % 6 cycles the length through 16, 32, … 96 bytes.
        const Bytes plain = RandomBytes(16 * (1 + round % 6), 2000 + round);
        const Bytes expected = OpenSslSm4Ecb(key, false, plain);

        Bytes viaKey(plain.size());
        Sm4EcbWithKey(key.data(), false, plain.data(), viaKey.data(), plain.size());
        EXPECT_EQ(ToHex(viaKey), ToHex(expected)) << "round " << round;
        // Deciphering in place, with the same buffer as input and output, must give back the
        // plaintext.
        Sm4EcbWithKey(key.data(), true, viaKey.data(), viaKey.data(), viaKey.size());
        EXPECT_EQ(viaKey, plain) << "round " << round;

        // The same key is then put into g_storageKey, so that Sm4EcbCrypt, mode 0 to encipher and
        // mode 1 to decipher, is checked against the same OpenSSL answer.
        UseStorageKey(key);
        EXPECT_EQ(ToHex(Crypt(0, plain)), ToHex(expected)) << "round " << round;
        EXPECT_EQ(Crypt(1, expected), plain) << "round " << round;
    }
}

}  // namespace
