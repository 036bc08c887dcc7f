// CNG's bcrypt: every handle closed on every path, every status checked.
#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include <climits>

#include "exports/pskc_crypto.h"

namespace {

bool Succeeded(NTSTATUS status) {
    // Success and informational NTSTATUS codes are non-negative; warnings and errors are negative.
    return status >= 0;
}

// Owns an algorithm handle and closes it when it leaves scope. If the open fails, the handle stays
// null, so callers check get(). Copying is disabled so that the handle is closed once.
class Provider {
  public:
    Provider(const wchar_t* algorithm, ULONG flags) {
        if (!Succeeded(BCryptOpenAlgorithmProvider(&handle_, algorithm, nullptr, flags)))
            handle_ = nullptr;
    }
    ~Provider() {
        if (handle_ != nullptr) BCryptCloseAlgorithmProvider(handle_, 0);
    }
    Provider(const Provider&) = delete;
    Provider& operator=(const Provider&) = delete;
    BCRYPT_ALG_HANDLE get() const { return handle_; }

  private:
    BCRYPT_ALG_HANDLE handle_ = nullptr;
};

// Owns a key handle that BCryptGenerateSymmetricKey fills through out(). It is destroyed on every
// return path, failures included.
class Key {
  public:
    ~Key() {
        if (handle_ != nullptr) BCryptDestroyKey(handle_);
    }
    BCRYPT_KEY_HANDLE* out() { return &handle_; }
    BCRYPT_KEY_HANDLE get() const { return handle_; }

  private:
    BCRYPT_KEY_HANDLE handle_ = nullptr;
};

// BCrypt takes PUCHAR even for buffers given only as input, so const is cast away for those
// arguments.
PUCHAR Writable(const void* data) {
    return static_cast<PUCHAR>(const_cast<void*>(data));
}

}  // namespace

bool FillRandom(uint8_t* out, size_t count) {
    // The API takes a ULONG count; a larger request fails instead of being truncated.
    return count <= ULONG_MAX &&
           Succeeded(BCryptGenRandom(nullptr, out, ULONG(count), BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

bool DerivePbkdf2HmacSha1(const std::string& password, const Bytes& salt, uint32_t iterations,
                          uint8_t* key, size_t keySize) {
    if (password.size() > ULONG_MAX || salt.size() > ULONG_MAX || keySize > ULONG_MAX) return false;
    const Provider hmac(BCRYPT_SHA1_ALGORITHM, BCRYPT_ALG_HANDLE_HMAC_FLAG);
    if (hmac.get() == nullptr) return false;
    return Succeeded(BCryptDeriveKeyPBKDF2(hmac.get(), Writable(password.data()),
                                           ULONG(password.size()), Writable(salt.data()),
                                           ULONG(salt.size()), iterations, key, ULONG(keySize), 0));
}

bool EncryptAes128Cbc(const uint8_t (&key)[kAesKeySize], const uint8_t (&iv)[kAesBlockSize],
                      const Bytes& plain, Bytes& cipher) {
    if (plain.size() > ULONG_MAX - kAesBlockSize) return false;
    const Provider aes(BCRYPT_AES_ALGORITHM, 0);
    if (aes.get() == nullptr) return false;
    // CBC is set on the provider before the key is made from it.
    if (!Succeeded(BCryptSetProperty(aes.get(), BCRYPT_CHAINING_MODE,
                                     Writable(BCRYPT_CHAIN_MODE_CBC), sizeof(BCRYPT_CHAIN_MODE_CBC),
                                     0)))
        return false;
    Key handle;
    if (!Succeeded(BCryptGenerateSymmetricKey(aes.get(), handle.out(), nullptr, 0, Writable(key),
                                              kAesKeySize, 0)))
        return false;
    // BCryptEncrypt changes the IV it is given.
    uint8_t chain[kAesBlockSize];
    for (size_t i = 0; i < kAesBlockSize; ++i) chain[i] = iv[i];
    // One extra block makes room for the 1 to 16 padding bytes: 32 plaintext bytes give 48
    // ciphertext bytes.
    cipher.assign(plain.size() + kAesBlockSize, 0);
    ULONG written = 0;
    if (!Succeeded(BCryptEncrypt(handle.get(), Writable(plain.data()), ULONG(plain.size()), nullptr,
                                 chain, kAesBlockSize, cipher.data(), ULONG(cipher.size()),
                                 &written, BCRYPT_BLOCK_PADDING)))
        return false;
    // Shrinks the buffer to what BCrypt reports as written.
    cipher.resize(written);
    return true;
}

bool ComputeHmacSha1(const Bytes& key, const Bytes& data, uint8_t (&mac)[kSha1Size]) {
    if (key.size() > ULONG_MAX || data.size() > ULONG_MAX) return false;
    const Provider sha1(BCRYPT_SHA1_ALGORITHM, BCRYPT_ALG_HANDLE_HMAC_FLAG);
    if (sha1.get() == nullptr) return false;
    BCRYPT_HASH_HANDLE hash = nullptr;
    if (!Succeeded(BCryptCreateHash(sha1.get(), &hash, nullptr, 0, Writable(key.data()),
                                    ULONG(key.size()), 0)))
        return false;
    // The result is kept in done so that the hash handle is destroyed whether or not hashing
    // succeeded.
    const bool done =
        Succeeded(BCryptHashData(hash, Writable(data.data()), ULONG(data.size()), 0)) &&
        Succeeded(BCryptFinishHash(hash, mac, kSha1Size, 0));
    BCryptDestroyHash(hash);
    return done;
}
