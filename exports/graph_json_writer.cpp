/*
 * Writes each token as one JSON object into the "value" array of a Graph "#$delta" body, through
 * AppendingDocument so that the file parses after every entry. Create must come first; it resets
 * count_, which numbers the objects and decides where the commas go.
 */
#include "exports/graph_json_writer.h"

#include "exports/text_escape.h"
#include "seeds/base32.h"

namespace {

// Gives "name":"text", with the text JSON-escaped.
std::string Member(const char* name, const std::string& text) {
    return std::string("\"") + name + "\":\"" + JsonEscaped(text) + "\"";
}

}  // namespace

bool GraphJsonWriter::Create(const std::string& path, std::string& error) {
    count_ = 0;
    // The head and tail alone form a valid body with an empty array.
    return document_.Create(path, "{\"@context\":\"#$delta\",\"value\":[", "\n]}\n", error);
}

bool GraphJsonWriter::Append(const TokenRecord& token, std::string& error) {
    if (token.interval != 30 && token.interval != 60) {
        error = "token " + token.serial + ": time interval " + std::to_string(token.interval) +
                " is neither 30 nor 60";
        return false;
    }
    if (token.secret.empty()) {
        error = "token " + token.serial + ": no secret";
        return false;
    }
    // Graph takes the secret as base32, and the interval as a number.
    const std::string entry =
        std::string(count_ > 0 ? "," : "") + "\n{" +
        Member("@contentId", std::to_string(count_ + 1)) + "," +
        Member("serialNumber", token.serial) + "," + Member("manufacturer", token.manufacturer) +
        "," + Member("model", token.model) + "," +
        Member("secretKey", Base32Encode(token.secret.data(), token.secret.size())) +
        ",\"timeIntervalInSeconds\":" + std::to_string(token.interval) + "," +
        Member("hashFunction", "hmacsha1") + "}";
    if (!document_.Append(entry, error)) return false;
    // count_ goes up only after a successful write, so the commas and ids follow the entries
    // actually on disk.
    ++count_;
    return true;
}
