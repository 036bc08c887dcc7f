// A PSKC (RFC 6030) file of burnt TOTP tokens, one KeyPackage per token, written as the tokens
// come: after every Append the file on disk is a complete container.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "exports/appending_document.h"
#include "exports/pskc_crypto.h"
#include "exports/token_record.h"

class PskcWriter {
  public:
    // PBKDF2 rounds for a password-protected file: slow enough to make guessing costly, quick
    // enough for the importers, which derive the key once per file.
    static constexpr uint32_t kIterations = 100000;

    PskcWriter() = default;
    PskcWriter(const PskcWriter&) = delete;
    PskcWriter& operator=(const PskcWriter&) = delete;
    ~PskcWriter();

    // Without a password the secrets stand in clear; with one they are enciphered with a key
    // derived from it (PBKDF2-HMAC-SHA1, AES-128-CBC) and each carries an HMAC-SHA1 value MAC.
    bool Create(const std::string& path, const std::optional<std::string>& password,
                std::string& error);
    bool Append(const TokenRecord& token, std::string& error);

  private:
    std::string EncryptionHead(const Bytes& salt, const Bytes& encryptedMacKey) const;
    // A fresh IV followed by the AES-128-CBC encipherment of plain.
    bool Encrypt(const Bytes& plain, Bytes& ivAndCipher) const;
    std::string SecretElement(const Bytes& secret, std::string& error) const;

    AppendingDocument document_;
    bool encrypted_ = false;
    uint8_t key_[kAesKeySize] = {};
    Bytes macKey_;
};
