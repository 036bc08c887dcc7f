/*
 * Writes tokens as a PSKC KeyContainer with one KeyPackage each, through AppendingDocument so that
 * the XML is whole after every Append; Create must come first. With a password, Create draws a
 * random salt, derives key_ with PBKDF2, draws a random MAC key, and encrypts that key under key_
 * into the head. Each Append then encrypts the secret under key_ with a fresh IV and adds an HMAC
 * over IV and ciphertext. Without a password, secrets are written as plain base64. key_ and
 * macKey_ are zeroed when the writer is destroyed.
 */
#include "exports/pskc_writer.h"

#include "exports/base64.h"
#include "exports/text_escape.h"

namespace {

// The algorithm named for both the encrypted MAC key and the encrypted secrets.
const char kAes128Cbc[] = "http://www.w3.org/2001/04/xmlenc#aes128-cbc";
constexpr size_t kSaltSize = 16;

std::string Base64(const Bytes& bytes) {
    return Base64Encode(bytes.data(), bytes.size());
}

// Overwrites key material before its memory is given back.
void Wipe(uint8_t* bytes, size_t count) {
    // The volatile writes keep the zeroing from being dropped as stores to memory that is about to
    // be released.
    volatile uint8_t* at = bytes;
    while (count--) *at++ = 0;
}

// The CipherValue is the IV followed by the ciphertext, base64-encoded together.
std::string CipherData(const Bytes& ivAndCipher) {
    return std::string("<xenc:EncryptionMethod Algorithm=\"") + kAes128Cbc +
           "\"/><xenc:CipherData><xenc:CipherValue>" + Base64(ivAndCipher) +
           "</xenc:CipherValue></xenc:CipherData>";
}

}  // namespace

PskcWriter::~PskcWriter() {
    Wipe(key_, sizeof key_);
    // macKey_ is empty without a password, so this wipes nothing then.
    Wipe(macKey_.data(), macKey_.size());
}

bool PskcWriter::Create(const std::string& path, const std::optional<std::string>& password,
                        std::string& error) {
    std::string head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<KeyContainer Version=\"1.0\" xmlns=\"urn:ietf:params:xml:ns:keyprov:pskc\"";
    encrypted_ = password.has_value();
    if (encrypted_) {
        // No password (nullopt) means a plain file, but an empty password is refused.
        if (password->empty()) {
            error = "the password is empty";
            return false;
        }
        Bytes salt(kSaltSize);
        macKey_.assign(kSha1Size, 0);  // as long as the HMAC's output, as RFC 2104 advises
        Bytes encryptedMacKey;
        // The order matters: Encrypt uses key_, so key_ must be derived before the MAC key is
        // encrypted.
        if (!FillRandom(salt.data(), salt.size()) ||
            !DerivePbkdf2HmacSha1(*password, salt, kIterations, key_, sizeof key_) ||
            !FillRandom(macKey_.data(), macKey_.size()) || !Encrypt(macKey_, encryptedMacKey)) {
            error = "the cryptographic library failed";
            return false;
        }
        // EncryptionHead closes the KeyContainer start tag itself; the plain branch closes it
        // below.
        head += EncryptionHead(salt, encryptedMacKey);
    } else {
        head += ">\n";
    }
    return document_.Create(path, head, "</KeyContainer>\n", error);
}

// Records the salt, iteration count and key length that a reader needs to derive the same AES key,
// and the encrypted MAC key for checking every ValueMAC.
std::string PskcWriter::EncryptionHead(const Bytes& salt, const Bytes& encryptedMacKey) const {
    return " xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\""
           " xmlns:xenc=\"http://www.w3.org/2001/04/xmlenc#\""
           " xmlns:xenc11=\"http://www.w3.org/2009/xmlenc11#\""
           " xmlns:pkcs5=\"http://www.rsasecurity.com/rsalabs/pkcs/schemas/pkcs-5v2-0#\">\n"
           " <EncryptionKey>\n"
           "  <xenc11:DerivedKey>\n"
           "   <xenc11:KeyDerivationMethod"
           " Algorithm=\"http://www.rsasecurity.com/rsalabs/pkcs/schemas/pkcs-5v2-0#pbkdf2\">\n"
           // The parameters' own elements belong to no namespace.
           "    <pkcs5:PBKDF2-params xmlns=\"\">\n"
           "     <Salt><Specified>" +
           Base64(salt) +
           "</Specified></Salt>\n"
           "     <IterationCount>" +
           std::to_string(kIterations) +
           "</IterationCount>\n"
           "     <KeyLength>" +
           std::to_string(kAesKeySize) +
           "</KeyLength>\n"
           "     <PRF/>\n"  // empty: HMAC-SHA1
           "    </pkcs5:PBKDF2-params>\n"
           "   </xenc11:KeyDerivationMethod>\n"
           "  </xenc11:DerivedKey>\n"
           " </EncryptionKey>\n"
           " <MACMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#hmac-sha1\">\n"
           "  <MACKey>" +
           CipherData(encryptedMacKey) +
           "</MACKey>\n"
           " </MACMethod>\n";
}

// Each call draws a new random IV and puts it in front of the ciphertext. Example: a 20-byte
// secret pads to 32 bytes, plus the 16-byte IV gives 48 bytes, which is 64 base64 characters.
bool PskcWriter::Encrypt(const Bytes& plain, Bytes& ivAndCipher) const {
    uint8_t iv[kAesBlockSize];
    Bytes cipher;
    if (!FillRandom(iv, sizeof iv) || !EncryptAes128Cbc(key_, iv, plain, cipher)) return false;
    ivAndCipher.assign(iv, iv + sizeof iv);
    ivAndCipher.insert(ivAndCipher.end(), cipher.begin(), cipher.end());
    return true;
}

std::string PskcWriter::SecretElement(const Bytes& secret, std::string& error) const {
    if (!encrypted_) return "<Secret><PlainValue>" + Base64(secret) + "</PlainValue></Secret>";
    Bytes ivAndCipher;
    uint8_t mac[kSha1Size];
    // The MAC covers IV and ciphertext, as RFC 6030 says.
    if (!Encrypt(secret, ivAndCipher) || !ComputeHmacSha1(macKey_, ivAndCipher, mac)) {
        error = "the cryptographic library failed";
        // An empty string signals failure to Append; a successful element is never empty.
        return {};
    }
    return "<Secret><EncryptedValue>" + CipherData(ivAndCipher) +
           "</EncryptedValue>\n"
           "      <ValueMAC>" +
           Base64Encode(mac, sizeof mac) + "</ValueMAC></Secret>";
}

bool PskcWriter::Append(const TokenRecord& token, std::string& error) {
    // The same checks as the JSON export, so both refuse the same tokens.
    if (token.interval != 30 && token.interval != 60) {
        error = "token " + token.serial + ": time interval " + std::to_string(token.interval) +
                " is neither 30 nor 60";
        return false;
    }
    if (token.secret.empty()) {
        error = "token " + token.serial + ": no secret";
        return false;
    }
    const std::string secret = SecretElement(token.secret, error);
    if (secret.empty()) return false;
    // Escaped once and used both as SerialNo and as the Key Id.
    const std::string serial = XmlEscaped(token.serial);
    std::string package =
        " <KeyPackage>\n"
        "  <DeviceInfo><Manufacturer>" +
        XmlEscaped(token.manufacturer) + "</Manufacturer><SerialNo>" + serial + "</SerialNo>";
    // Model is left out when empty, while Manufacturer is written even when empty.
    if (!token.model.empty()) package += "<Model>" + XmlEscaped(token.model) + "</Model>";
    package +=
        "</DeviceInfo>\n"
        "  <Key Id=\"" +
        serial +
        "\" Algorithm=\"urn:ietf:params:xml:ns:keyprov:pskc:totp\">\n"
        "   <AlgorithmParameters><ResponseFormat Length=\"6\" Encoding=\"DECIMAL\"/>"
        "</AlgorithmParameters>\n"
        "   <Data>\n"
        "    " +
        secret +
        "\n"
        "    <Time><PlainValue>0</PlainValue></Time>\n"
        "    <TimeInterval><PlainValue>" +
        std::to_string(token.interval) +
        "</PlainValue></TimeInterval>\n"
        "   </Data>\n"
        "   <Policy><KeyUsage>OTP</KeyUsage></Policy>\n"
        "  </Key>\n"
        " </KeyPackage>\n";
    return document_.Append(package, error);
}
