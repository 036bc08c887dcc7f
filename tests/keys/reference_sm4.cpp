/*
 * Gives the tests SM4 in ECB mode under the program's storage key, computed apart from the
 * program's own cipher code: on Linux through OpenSSL's EVP interface, on Windows through a fixed
 * table of hex pairs. Both paths take and return upper-case hex text, and on Windows a value
 * outside the table gives "<unknown>".
 */
#include "tests/keys/reference_sm4.h"

#include <cstring>
#include <vector>

#include "keys/sm4.h"

#ifdef _WIN32
#include <map>
#else
#include <openssl/evp.h>
#endif

std::string StorageKeyBytes() {
    std::string key(16, '\0');
    std::memcpy(key.data(), g_storageKey, 16);
    return key;
}

#ifdef _WIN32

// No OpenSSL for mingw-w64: the values OpenSSL gives for the keys the tests use, taken from the
// Linux build's cross-check.
namespace {
// Keys are the clear blocks and values their enciphered forms; lookup is by exact text, so
// lower-case hex finds nothing.
const std::map<std::string, std::string> kEnciphered = {
    {"00112233445566778899AABBCCDDEEFF", "B74E52B5216E752D6F7AE7F1B61314C7"},
    {"57EE78C05FFF6B5D0AC061C6E5635B4B", "BC31EABB212ED9D0E5430E26648340ED"},
};
}  // namespace

std::string ReferenceEncipher(const std::string& hex) {
    const auto found = kEnciphered.find(hex);
    return found == kEnciphered.end() ? "<unknown>" : found->second;
}
std::string ReferenceDecipher(const std::string& hex) {
    // Searches the values one by one, since the map is keyed by the clear text.
    for (const auto& [clear, enciphered] : kEnciphered)
        if (enciphered == hex) return clear;
    return "<unknown>";
}

#else

namespace {

std::vector<unsigned char> FromHex(const std::string& hex) {
    std::vector<unsigned char> bytes;
    // Reads two digits at a time; a lone final digit is dropped, and a pair that is not hex makes
    // std::stoi throw.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::string Crypt(const std::string& hex, bool encipher) {
    const std::vector<unsigned char> input = FromHex(hex);
    const std::string key = StorageKeyBytes();
    std::vector<unsigned char> output(input.size() + 16);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(context, EVP_sm4_ecb(), nullptr,
                      reinterpret_cast<const unsigned char*>(key.data()), nullptr,
                      encipher ? 1 : 0);
    // With padding off the input must be whole 16-byte blocks and the output is as long as the
    // input; the extra 16 bytes in output leave room for what the final call may write.
    EVP_CIPHER_CTX_set_padding(context, 0);
    int written = 0, last = 0;
    EVP_CipherUpdate(context, output.data(), &written, input.data(), int(input.size()));
    EVP_CipherFinal_ex(context, output.data() + written, &last);
    EVP_CIPHER_CTX_free(context);
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < written + last; ++i) {
        text += kDigits[output[size_t(i)] >> 4];
        text += kDigits[output[size_t(i)] & 15];
    }
    return text;
}

}  // namespace

std::string ReferenceEncipher(const std::string& hex) {
    return Crypt(hex, true);
}
std::string ReferenceDecipher(const std::string& hex) {
    return Crypt(hex, false);
}

#endif
