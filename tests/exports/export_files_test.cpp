// The PSKC and Graph JSON files as the servers' importers see them: checked by pskctool's
// schema validation, read back by python-pskc and python's json.
#include <gtest/gtest.h>

#include <filesystem>

#include "exports/graph_json_writer.h"
#include "exports/pskc_writer.h"
#include "tests/exports/reference_tools.h"
#include "tests/exports/temp_folder.h"

namespace {

// The string's characters as bytes, with no terminating zero.
Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

Bytes Repeated(size_t count, uint8_t value) {
    return Bytes(count, value);
}

// Takes a by value, so the caller's vector stays as it was and the result is a followed by b.
Bytes Concatenated(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The RFC 6238 seed; a hostile serial, manufacturer and model with a secret that ends in zero
// bytes; the longest seed a token takes.
const std::vector<TokenRecord> kTokens = {
    {"4172021000001", Text("12345678901234567890"), 30, "Tamrek", "Pebble3", "", ""},
    {"0042<&>\"'", Concatenated(Repeated(10, 0xFF), Repeated(5, 0)), 60, "Tamrek & Sons",
     "K711 </Model>", "", ""},
    {"4172033000003", Repeated(96, 0xA5), 30, "Tamrek", "Tamrek Programmable Token", "", ""},
};

const char kPassword[] = "pass wörd 'quoted'";

// Lower-case hex, two digits per byte, for example 0xA5 gives "a5", to match python's bytes.hex()
// in the reference output.
std::string Hex(const Bytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // b >> 4 picks the high nibble and b & 15 the low one, so the high digit comes first.
    for (uint8_t b : bytes) hex += std::string{digits[b >> 4], digits[b & 15]};
    return hex;
}

// The lines PskcKeysByPython should print for the first count tokens. The algorithm URN and the 6
// digits are fixed for every token, and count must not exceed kTokens.size().
std::string ExpectedPskcKeys(size_t count) {
    std::string lines;
    for (size_t i = 0; i < count; ++i) {
        const TokenRecord& t = kTokens[i];
        lines += t.serial + "|" + Hex(t.secret) + "|" + std::to_string(t.interval) +
                 "|urn:ietf:params:xml:ns:keyprov:pskc:totp|6|" + t.manufacturer + "|" + t.model +
                 "\n";
    }
    return lines;
}

// Writes the tokens and keeps a copy of the file as it stood after each of them, as a run
// killed right then would leave it.
template <typename Writer, typename... Password>
std::vector<std::string> WriteWithSnapshots(const TempFolder& folder, const std::string& name,
                                            Password... password) {
    // Password is either empty or a single argument, so Create is called with or without a
    // password before error.
    Writer writer;
    std::string error;
    const std::string path = folder / name;
    EXPECT_TRUE(writer.Create(path, password..., error)) << error;
    std::vector<std::string> snapshots;
    for (const TokenRecord& token : kTokens) {
        EXPECT_TRUE(writer.Append(token, error)) << error;
        // Snapshot k is named name.k and holds exactly the first k tokens, because the name counts
        // from snapshots.size() + 1.
        snapshots.push_back(folder / (name + "." + std::to_string(snapshots.size() + 1)));
        // The copy is taken right after each Append returns, so it shows what a reader would find
        // on disk at that point.
        std::filesystem::copy_file(path, snapshots.back());
    }
    return snapshots;
}

TEST(PskcExport, ReadBackToTheSameTokensInClearAndWithAPassword) {
    for (const bool withPassword : {false, true}) {
        SCOPED_TRACE(withPassword ? "with a password" : "in clear");
        TempFolder folder;
        // The optional itself goes to Create. Nullopt asks for a file without encryption.
        const std::optional<std::string> password =
            withPassword ? std::optional<std::string>(kPassword) : std::nullopt;
        const std::vector<std::string> snapshots =
            WriteWithSnapshots<PskcWriter>(folder, "tokens.pskc", password);

        // Cut off after every token, the file is still valid and holds the tokens so far.
        for (size_t n = 1; n <= snapshots.size(); ++n) {
            std::string output;
            EXPECT_TRUE(PskcToolValidates(snapshots[n - 1], output)) << n << ": " << output;
            // With no password, value_or gives an empty string, which makes PskcKeysByPython leave
            // out the password argument, so the script never derives a key.
            const ToolResult read = PskcKeysByPython(snapshots[n - 1], password.value_or(""));
            EXPECT_EQ(read.status, 0) << read.output;
            EXPECT_EQ(read.output, ExpectedPskcKeys(n));
        }

        const std::string text = ReadWhole(folder / "tokens.pskc");
        // Finding this text counts as the secret standing in clear. It must appear exactly when no
        // password is given.
        const bool clearSecret = text.find("MTKlGAZ3Fxn1QOGcFcD3Esf1MCO=") != std::string::npos;
        EXPECT_EQ(clearSecret, !withPassword);
        if (withPassword) {
            // With a wrong password the python reader must fail with a nonzero exit status rather
            // than return keys.
            const ToolResult wrong = PskcKeysByPython(folder / "tokens.pskc", "wrong password");
            EXPECT_NE(wrong.status, 0) << wrong.output;
        }
    }
}

// Two files with the same password share neither salt nor IVs.
TEST(PskcExport, SaltAndIvsAreFreshForEveryFile) {
    TempFolder folder;
    const TokenRecord& token = kTokens[0];
    std::string texts[2];
    for (std::string& text : texts) {
        // &text - texts is the array index, so the two files are named "0" and "1".
        const std::string path = folder / std::to_string(&text - texts);
        PskcWriter writer;
        std::string error;
        ASSERT_TRUE(writer.Create(path, std::string(kPassword), error)) << error;
        ASSERT_TRUE(writer.Append(token, error)) << error;
        text = ReadWhole(path);
    }
    // The text after the first open at or after from, up to the next '<'.
    const auto Between = [](const std::string& text, const std::string& open, size_t from = 0) {
        const size_t start = text.find(open, from) + open.size();
        return text.substr(start, text.find('<', start) - start);
    };
    // The first <Specified> value of each file is compared.
    EXPECT_NE(Between(texts[0], "<Specified>"), Between(texts[1], "<Specified>"));
    // Starting the search at <Secret> makes Between take the secret's cipher value, not an earlier
    // one.
    const size_t secret0 = texts[0].find("<Secret>");
    const size_t secret1 = texts[1].find("<Secret>");
    EXPECT_NE(Between(texts[0], "<xenc:CipherValue>", secret0),
              Between(texts[1], "<xenc:CipherValue>", secret1));
}

TEST(PskcExport, RefusesAnEmptyPasswordAndBadIntervals) {
    TempFolder folder;
    PskcWriter writer;
    std::string error;
    // An empty password is refused outright, and no file is left behind, which ReadWhole reports
    // as "<missing>".
    EXPECT_FALSE(writer.Create(folder / "a.pskc", std::string(), error));
    EXPECT_EQ(ReadWhole(folder / "a.pskc"), "<missing>");

    // The same writer is used again after its failed Create, this time without a password.
    ASSERT_TRUE(writer.Create(folder / "b.pskc", std::nullopt, error)) << error;
    TokenRecord token = kTokens[0];
    // An interval of 45 is refused, and the error text must name the rejected value.
    token.interval = 45;
    EXPECT_FALSE(writer.Append(token, error));
    EXPECT_NE(error.find("45"), std::string::npos) << error;
}

TEST(GraphJsonExport, ParsedFieldByFieldAfterEveryToken) {
    TempFolder folder;
    const std::vector<std::string> snapshots =
        WriteWithSnapshots<GraphJsonWriter>(folder, "tokens.json");
    // 96 bytes of 0xA5 in base32: the group "UWS2LJNF" 19 times, then "UU".
    std::string longSecret;
    for (int i = 0; i < 19; ++i) longSecret += "UWS2LJNF";
    longSecret += "UU";
    const std::string items[] = {
        "@contentId:str=1 serialNumber:str=4172021000001 manufacturer:str=Tamrek "
        "model:str=Pebble3 secretKey:str=GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ "
        "timeIntervalInSeconds:int=30 hashFunction:str=hmacsha1\n",
        "@contentId:str=2 serialNumber:str=0042<&>\"' manufacturer:str=Tamrek & Sons "
        "model:str=K711 </Model> secretKey:str=7777777777777777AAAAAAAA "
        "timeIntervalInSeconds:int=60 hashFunction:str=hmacsha1\n",
        "@contentId:str=3 serialNumber:str=4172033000003 manufacturer:str=Tamrek "
        "model:str=Tamrek Programmable Token secretKey:str=" +
            longSecret + " timeIntervalInSeconds:int=30 hashFunction:str=hmacsha1\n",
    };
    // expected grows by one item per snapshot, so the parse of snapshot n must equal the header
    // plus the first n items.
    std::string expected = "@context=#$delta\n";
    for (size_t n = 1; n <= snapshots.size(); ++n) {
        expected += items[n - 1];
        const ToolResult read = GraphFieldsByPython(snapshots[n - 1]);
        EXPECT_EQ(read.status, 0) << read.output;
        EXPECT_EQ(read.output, expected) << "after token " << n;
    }
}

}  // namespace
