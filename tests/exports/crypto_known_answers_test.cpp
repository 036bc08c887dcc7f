// The platform's cryptography (OpenSSL or CNG) against published known answers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "exports/pskc_crypto.h"

namespace {

// Copies every byte, including embedded NULs, since the std::string carries its own length.
Bytes FromText(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Reads pairs of hex digits; a last odd digit is ignored because the loop needs i + 1 < size.
Bytes FromHex(const std::string& hex) {
    Bytes bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Writes lower-case hex to match the RFC vectors; the three-byte buffer holds two digits plus
// snprintf's terminator.
std::string ToHex(const uint8_t* bytes, size_t count) {
    std::string hex;
    char digits[3];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
        hex += digits;
    }
    return hex;
}

// RFC 6070's PBKDF2-HMAC-SHA1 vectors (the 16 777 216-round one left out for time); the PSKC
// writer takes 16 bytes of the derived key.
TEST(PskcCrypto, Pbkdf2HmacSha1MatchesRfc6070) {
    struct Case {
        std::string password, salt;
        uint32_t iterations;
        std::string key;
    };
    const Case cases[] = {
        {"password", "salt", 1, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
        {"password", "salt", 2, "ea600e44311f192490414fa62d3027f05da0c066"},
        {"password", "salt", 4096, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096,
         "56fa6aa75548099dcc37d7f03425e0c3"},
    };
    for (const Case& c : cases) {
        // The derived length comes from the expected hex: 20 bytes for most cases, 25 for the long
        // one and 16 for the one with NULs.
        const size_t size = c.key.size() / 2;
        Bytes key(size);
        ASSERT_TRUE(
            DerivePbkdf2HmacSha1(c.password, FromText(c.salt), c.iterations, key.data(), size));
        EXPECT_EQ(ToHex(key.data(), size), c.key) << c.password << " " << c.iterations;
    }
}

// RFC 2202's HMAC-SHA1 test cases 1 and 2.
TEST(PskcCrypto, HmacSha1MatchesRfc2202) {
    uint8_t mac[kSha1Size];
    ASSERT_TRUE(ComputeHmacSha1(Bytes(20, 0x0b), FromText("Hi There"), mac));
    EXPECT_EQ(ToHex(mac, sizeof mac), "b617318655057264e28bc0b6fb378c8ef146be00");
    ASSERT_TRUE(ComputeHmacSha1(FromText("Jefe"), FromText("what do ya want for nothing?"), mac));
    EXPECT_EQ(ToHex(mac, sizeof mac), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
}

// NIST SP 800-38A F.2.1 (CBC-AES128), its first block; PKCS #7 then adds a whole block of
// padding. A short plaintext is padded within its block.
TEST(PskcCrypto, Aes128CbcMatchesSp800_38aWithPadding) {
    const Bytes key = FromHex("2b7e151628aed2a6abf7158809cf4f3c");
    const Bytes iv = FromHex("000102030405060708090a0b0c0d0e0f");
    // Both key and IV are 16 bytes from 32 hex digits, copied into the fixed-size arrays that
    // EncryptAes128Cbc takes.
    uint8_t keyArray[kAesKeySize];
    uint8_t ivArray[kAesBlockSize];
    std::copy(key.begin(), key.end(), keyArray);
    std::copy(iv.begin(), iv.end(), ivArray);
    const struct {
        Bytes plain;
        std::string cipher;
    } cases[] = {
        {FromHex("6bc1bee22e409f96e93d7e117393172a"),
         "7649abac8119b246cee98e9b12e9197d8964e0b149c10b7b682e6e39aaeb731c"},
        {FromText("abc"), "f327e7290b9b923d29d949db2c9f75cc"},
    };
    for (const auto& c : cases) {
        Bytes cipher;
        ASSERT_TRUE(EncryptAes128Cbc(keyArray, ivArray, c.plain, cipher));
        EXPECT_EQ(ToHex(cipher.data(), cipher.size()), c.cipher);
    }
}

TEST(PskcCrypto, RandomBytesDifferBetweenCalls) {
    uint8_t a[16] = {};
    uint8_t b[16] = {};
    ASSERT_TRUE(FillRandom(a, sizeof a));
    ASSERT_TRUE(FillRandom(b, sizeof b));
    // Two equal 16-byte random fills would be vanishingly unlikely, so equality means the source
    // is not random.
    EXPECT_NE(ToHex(a, sizeof a), ToHex(b, sizeof b));
}

}  // namespace
