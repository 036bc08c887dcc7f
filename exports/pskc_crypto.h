// The few primitives a password-protected PSKC file needs (PBKDF2 with HMAC-SHA1, AES-128-CBC,
// HMAC-SHA1, random bytes), from OpenSSL on Linux and from CNG on Windows. Each reports failure
// by false and leaves its output unspecified then.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "exports/token_record.h"

constexpr size_t kAesKeySize = 16;
constexpr size_t kAesBlockSize = 16;
constexpr size_t kSha1Size = 20;

bool FillRandom(uint8_t* out, size_t count);

bool DerivePbkdf2HmacSha1(const std::string& password, const Bytes& salt, uint32_t iterations,
                          uint8_t* key, size_t keySize);

// AES-128-CBC with PKCS #7 padding, so the result is 1 to 16 bytes longer than the plaintext.
bool EncryptAes128Cbc(const uint8_t (&key)[kAesKeySize], const uint8_t (&iv)[kAesBlockSize],
                      const Bytes& plain, Bytes& cipher);

bool ComputeHmacSha1(const Bytes& key, const Bytes& data, uint8_t (&mac)[kSha1Size]);
