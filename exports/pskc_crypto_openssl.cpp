/*
 * Implements the PSKC primitives with OpenSSL. OpenSSL takes int lengths, so each function first
 * refuses sizes above INT_MAX rather than narrowing them, then reports success only when OpenSSL
 * returns its success value.
 */
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <climits>
#include <memory>

#include "exports/pskc_crypto.h"

bool FillRandom(uint8_t* out, size_t count) {
    // RAND_bytes returns 1 on success.
    return count <= size_t(INT_MAX) && RAND_bytes(out, int(count)) == 1;
}

bool DerivePbkdf2HmacSha1(const std::string& password, const Bytes& salt, uint32_t iterations,
                          uint8_t* key, size_t keySize) {
    // The iteration count is narrowed to int as well, so it too is checked.
    if (password.size() > size_t(INT_MAX) || salt.size() > size_t(INT_MAX) ||
        iterations > uint32_t(INT_MAX) || keySize > size_t(INT_MAX))
        return false;
    return PKCS5_PBKDF2_HMAC(password.data(), int(password.size()), salt.data(), int(salt.size()),
                             int(iterations), EVP_sha1(), int(keySize), key) == 1;
}

bool EncryptAes128Cbc(const uint8_t (&key)[kAesKeySize], const uint8_t (&iv)[kAesBlockSize],
                      const Bytes& plain, Bytes& cipher) {
    if (plain.size() > size_t(INT_MAX) - kAesBlockSize) return false;
    // The context is freed on every return, failures included.
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                              &EVP_CIPHER_CTX_free);
    // EVP encryption pads with PKCS #7 by default.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key, iv) != 1)
        return false;
    cipher.assign(plain.size() + kAesBlockSize, 0);
    int written = 0;
    int last = 0;
    // EncryptFinal_ex writes the padded last block after the bytes that Update wrote; their two
    // counts add up to the length.
    if (EVP_EncryptUpdate(ctx.get(), cipher.data(), &written, plain.data(), int(plain.size())) !=
            1 ||
        EVP_EncryptFinal_ex(ctx.get(), cipher.data() + written, &last) != 1)
        return false;
    cipher.resize(size_t(written + last));
    return true;
}

bool ComputeHmacSha1(const Bytes& key, const Bytes& data, uint8_t (&mac)[kSha1Size]) {
    if (key.size() > size_t(INT_MAX)) return false;
    unsigned int length = 0;
    // HMAC returns null on failure; the length check also confirms a 20-byte output.
    return HMAC(EVP_sha1(), key.data(), int(key.size()), data.data(), data.size(), mac, &length) !=
               nullptr &&
           length == kSha1Size;
}
