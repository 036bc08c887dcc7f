/*
 * Reads the customer key back from the INI file the key dialog writes. ReadCustomerKeyFile loads
 * at most 64 KiB, decodes the bytes from UTF-8 to UTF-16 and drops a leading byte order mark.
 * FindIniValue then finds the value, and ReadCustomerKeyFile checks that it is 32 hex digits and
 * deciphers its 16 bytes in place with Sm4EcbCrypt. The buffer holding the clear key is wiped
 * before every return that follows the decipherment.
 */
#include "keys/customer_key_file.h"

#include <cstdint>
#include <fstream>
#include <string_view>

#include "dialog/text.h"
#include "keys/hex.h"
#include "keys/secure_wipe.h"
#include "keys/sm4.h"

namespace {

constexpr size_t kKeyDigits = 32;
constexpr uint32_t kKeyBytes = kKeyDigits / 2;
constexpr size_t kMaxFileBytes = 64 * 1024;

// The view points into the caller's text, which must outlive it; nothing is copied.
std::u16string_view TrimmedView(std::u16string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Empty text passes, so the caller checks the length first.
bool IsHexDigits(std::u16string_view text) {
    for (char16_t c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    return true;
}

// The value of the first key of the first section so named, as the INI writer replaces it; false
// when there is none. A line starting with ";" is a comment.
bool FindIniValue(std::u16string_view text, std::u16string_view section, std::u16string_view key,
                  std::u16string_view& value) {
    bool inSection = false;
    // The bound is inclusive so that a last line without a line feed is still read: for "a\nb" the
    // lines are "a", then "b", and start ends at 4.
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string_view::npos) end = text.size();
        const std::u16string_view line = TrimmedView(text.substr(start, end - start));
        start = end + 1;
        if (!line.empty() && line.front() == u'[') {
            const size_t close = line.find(u']');
            // A "[" line without "]" is neither a header nor a key line; the current section goes
            // on.
            if (close == std::u16string_view::npos) continue;
            if (inSection) return false;  // only the first such section counts
            inSection = EqualIgnoringAsciiCase(TrimmedView(line.substr(1, close - 1)), section);
            continue;
        }
        if (!inSection || line.empty() || line.front() == u';') continue;
        const size_t equals = line.find(u'=');
        if (equals == std::u16string_view::npos) continue;
        // Keys match after trimming and ignoring ASCII case, so "customer_key = ..." matches;
        // later duplicates are never reached.
        if (!EqualIgnoringAsciiCase(TrimmedView(line.substr(0, equals)), key)) continue;
        value = TrimmedView(line.substr(equals + 1));
        return true;
    }
    return false;
}

}  // namespace

bool ReadCustomerKeyFile(const std::u16string& path, std::u16string& key, std::string& error) {
    const std::string name = Utf16ToUtf8(path);
    std::ifstream file(PathFromText(path), std::ios::binary);
    if (!file) {
        error = "cannot open the key file " + name;
        return false;
    }
    // A key file is a few lines; a name given by mistake (a device, a large file) is not read
    // whole.
    std::string bytes(kMaxFileBytes + 1, '\0');
    // One byte past the limit is asked for: 65537 bytes read means too large, while exactly 65536
    // is accepted.
    file.read(bytes.data(), std::streamsize(bytes.size()));
    // A read that ends short of the buffer sets eofbit and failbit, not badbit, so only bad()
    // marks an error.
    if (file.bad()) {
        error = "cannot read the key file " + name;
        return false;
    }
    bytes.resize(size_t(file.gcount()));
    if (bytes.size() > kMaxFileBytes) {
        error = "the key file " + name + " is too large to be a key file";
        return false;
    }
    const std::u16string text = Utf8ToUtf16(bytes);
    std::u16string_view content = text;
    // A UTF-8 byte order mark decodes to U+FEFF; left in place, the first line would not start
    // with "[".
    if (!content.empty() && content.front() == u'\xFEFF') content.remove_prefix(1);

    std::u16string_view value;
    if (!FindIniValue(content, u"CONFIG", u"CUSTOMER_KEY", value)) {
        error = "the key file " + name + " holds no CUSTOMER_KEY in section [CONFIG]";
        return false;
    }
    if (value.size() != kKeyDigits || !IsHexDigits(value)) {
        error = "the key file " + name + " holds no key of 32 hex digits in CUSTOMER_KEY";
        return false;
    }

    // Deciphered as the key dialog enciphered it: 16 bytes under the storage key.
    uint8_t buffer[32] = {};
    // The 32 digits fill the first 16 bytes; the rest of the buffer stays zero.
    HexToBytes(value, buffer);
    uint32_t room = sizeof buffer;
    const int result = Sm4EcbCrypt(1, &room, kKeyBytes, buffer, buffer);
    // key is set only when the decipherment succeeds and is left as it was otherwise.
    if (result == 0) BytesToHex(int(kKeyBytes), buffer, key);
    SecureWipe(buffer, sizeof buffer);
    if (result != 0) {
        error = "the key in " + name + " could not be deciphered";
        return false;
    }
    return true;
}
