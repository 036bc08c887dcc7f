/*
 * Parses the CSV of burnt tokens into TokenRecords, all or nothing. ParseAzureCsv takes the text
 * line by line, drops a CR and a leading BOM, skips blank lines, requires the exact header as the
 * first non-blank line, and hands each later line to ParseRow. ParseRow splits on commas and
 * checks the fields, and DecodeSecret turns the base32 secret into bytes. A repeated serial number
 * is refused. Any failure leaves tokens empty and reports the physical line number, and
 * ReadAzureCsv adds the path to that report.
 */
#include "exports/azure_csv_reader.h"

#include <fstream>
#include <map>
#include <sstream>

#include "seeds/base32.h"

namespace {

// Compared byte for byte after the CR and BOM are removed, so extra spaces, another column order
// or other letter case all fail.
const char kHeader[] = "upn,serial number,secret key,time interval,manufacturer,model";
constexpr size_t kFields = 6;
constexpr size_t kMaxSecretBytes = 96;  // what a token takes

// Every comma splits, with no quoting, so n commas give n+1 fields and empty fields stay: "a,,b"
// gives "a", "" and "b", and a trailing comma adds an empty last field.
std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
        fields.push_back(line.substr(start, comma - start));
    fields.push_back(line.substr(start));
    return fields;
}

// Tabs and DEL count, but bytes from 0x80 up do not, so UTF-8 text such as a non-ASCII UPN passes.
bool HasControlCharacter(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

// The secret's bytes from its base32 text (upper or lower case, unpadded), or a reason.
bool DecodeSecret(std::string text, Bytes& secret, std::string& problem) {
    if (text.empty()) {
        problem = "the secret key is empty (a seed from a seed library is not recorded)";
        return false;
    }
    for (char& c : text) {
        // Folding in place means the decoder only ever sees A to Z and 2 to 7.
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (!((c >= 'A' && c <= 'Z') || (c >= '2' && c <= '7'))) {
            problem = "the secret key holds '" + std::string(1, c) + "', which is not base32";
            return false;
        }
    }
    // Unpadded base32 of whole bytes leaves 0, 2, 4, 5 or 7 characters in its last group.
    const size_t rest = text.size() % 8;
    // Example: a 16-byte secret is 128 bits, written as 26 characters; 26 % 8 is 2, which is
    // accepted, while 27 characters (rest 3) match no byte count and are refused.
    if (rest == 1 || rest == 3 || rest == 6) {
        problem = "the secret key's length (" + std::to_string(text.size()) +
                  " characters) is no whole number of bytes";
        return false;
    }
    // Rounds down: the 26 characters carry 130 bits, giving 16 bytes, and the 2 leftover bits are
    // padding.
    const size_t count = text.size() * 5 / 8;
    if (count > kMaxSecretBytes) {
        problem = "the secret key is longer than the " + std::to_string(kMaxSecretBytes) +
                  " bytes a token takes";
        return false;
    }
    // The decoder writes whole groups of 5 bytes and reports no trailing zero bytes, so the
    // length comes from the text.
    Bytes buffer((text.size() + 7) / 8 * 5);
    Base32Decode(text.c_str(), buffer.data());
    secret.assign(buffer.begin(), buffer.begin() + std::ptrdiff_t(count));
    return true;
}

// Checks run in a fixed order, and the first failure sets problem. token may be partly filled by
// then, but the caller discards it. upn, manufacturer and model may be empty.
bool ParseRow(const std::string& line, TokenRecord& token, std::string& problem) {
    // SplitFields ignores quoting, so a quoted field holding a comma would be split wrongly; any
    // quote refuses the row.
    if (line.find('"') != std::string::npos) {
        problem = "quoted fields are not supported";
        return false;
    }
    if (HasControlCharacter(line)) {
        problem = "the row holds a control character";
        return false;
    }
    const std::vector<std::string> fields = SplitFields(line);
    if (fields.size() != kFields) {
        problem = "expected " + std::to_string(kFields) + " fields, found " +
                  std::to_string(fields.size());
        return false;
    }
    token.upn = fields[0];
    token.serial = fields[1];
    if (token.serial.empty()) {
        problem = "the serial number is empty";
        return false;
    }
    if (!DecodeSecret(fields[2], token.secret, problem)) return false;
    // Only the exact texts "30" and "60" are accepted, so " 30" or "030" fail, and stoi always
    // gets a valid number.
    if (fields[3] == "30" || fields[3] == "60") {
        token.interval = std::stoi(fields[3]);
    } else {
        problem = "the time interval is '" + fields[3] + "', not 30 or 60";
        return false;
    }
    token.manufacturer = fields[4];
    token.model = fields[5];
    return true;
}

}  // namespace

bool ParseAzureCsv(const std::string& text, std::vector<TokenRecord>& tokens, std::string& error) {
    tokens.clear();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    bool header = false;
    std::map<std::string, int> lineOfSerial;
    // number counts blank lines too, so messages name the line as it appears in the file.
    while (std::getline(in, line)) {
        ++number;
        // Handles CRLF line ends; the file is read in binary mode, so the CR is still present.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Looked for only on the first line.
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);  // a BOM
        // Blank lines are skipped anywhere, even before the header.
        if (line.empty()) continue;
        if (!header) {
            if (line != kHeader) {
                error =
                    "line " + std::to_string(number) + ": expected the header \"" + kHeader + "\"";
                return false;
            }
            header = true;
            continue;
        }
        TokenRecord token;
        std::string problem;
        if (!ParseRow(line, token, problem)) {
            error = "line " + std::to_string(number) + ": " + problem;
            // Rows parsed so far are dropped, so the caller never gets part of the file.
            tokens.clear();
            return false;
        }
        // A token burnt twice has two rows, and only the last seed is in the token: which row
        // counts is the operator's call, not the export's.
        const auto [earlier, isNew] = lineOfSerial.emplace(token.serial, number);
        if (!isNew) {
            error = "line " + std::to_string(number) + ": serial number " + token.serial +
                    " is on line " + std::to_string(earlier->second) +
                    " too (a token burnt twice? keep the row of its last burn)";
            tokens.clear();
            return false;
        }
        tokens.push_back(std::move(token));
    }
    // Reached when the text holds only blank lines or a bare BOM.
    if (!header) {
        error = "the file is empty: no header";
        return false;
    }
    return true;
}

bool ReadAzureCsv(const std::string& path, std::vector<TokenRecord>& tokens, std::string& error) {
    // Binary mode keeps the bytes as they are; the parser removes CRs itself.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    // bad() separates a read error from a normal end of file.
    if (file.bad()) {
        error = "cannot read " + path;
        return false;
    }
    if (!ParseAzureCsv(text.str(), tokens, error)) {
        error = path + ", " + error;
        return false;
    }
    return true;
}
