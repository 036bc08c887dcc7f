// SM4-ECB from OpenSSL under the program's storage key: an independent check of what the program
// stores and derives.
#pragma once

#include <string>

// The storage key's 16 bytes as the program holds them (after SetStorageKey).
std::string StorageKeyBytes();
// Hex text in, upper-case hex text out; whole 16-byte blocks.
std::string ReferenceEncipher(const std::string& hex);
std::string ReferenceDecipher(const std::string& hex);
