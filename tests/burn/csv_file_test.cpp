#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>

#include "tests/burn/run_tool.h"
#endif

#include "burn/burn_records.h"
#include "burn/csv_file.h"
#include "dialog/text.h"
#include "res/resource.h"
#include "seeds/base32.h"
#include "tests/burn/working_folder.h"
#include "tests/support/fake_window.h"

namespace {

const std::string kHeader = "upn,serial number,secret key,time interval,manufacturer,model\r\n";

using CsvRecords = InWorkingFolder;

TEST_F(CsvRecords, HeaderOnlyForANewFile) {
    EXPECT_TRUE(AppendCsvRow(u"a.csv", "4172021000001", "GEZDGNBVGY3TQOJQ"));
    EXPECT_TRUE(AppendCsvRow(u"a.csv", "4172033000002", "MFRGGZDFMZTWQ2LK"));
    EXPECT_EQ(ReadFile(u"a.csv"), kHeader +
                                      "user@example.com,4172021000001,GEZDGNBVGY3TQOJQ,30,Tamrek,"
                                      "Pebble3\r\n"
                                      "user@example.com,4172033000002,MFRGGZDFMZTWQ2LK,30,Tamrek,"
                                      "K711\r\n");

    // An existing file with rows gets none; an empty one gets its header; one whose last row was
    // torn (a crash, another program) keeps it, and the new row starts on a line of its own.
    WriteFile(u"old.csv", "earlier\r\n");
    WriteFile(u"empty.csv", "");
    WriteFile(u"torn.csv", "earlier\r\nuser@example.com,41720");
    for (const char16_t* name : {u"old.csv", u"empty.csv", u"torn.csv"})
        EXPECT_TRUE(AppendCsvRow(name, "1", "AAAA"));
    const std::string row = "user@example.com,1,AAAA,30,Tamrek,Tamrek Programmable Token\r\n";
    EXPECT_EQ(ReadFile(u"old.csv"), "earlier\r\n" + row);
    EXPECT_EQ(ReadFile(u"empty.csv"), kHeader + row);
    EXPECT_EQ(ReadFile(u"torn.csv"), "earlier\r\nuser@example.com,41720\r\n" + row);
}

#ifndef _WIN32
// It holds token secrets in clear: a new file is its owner's alone, whatever the umask allows.
TEST_F(CsvRecords, NewFileIsReadableByItsOwnerOnly) {
    const mode_t previous = umask(0);
    AppendCsvRow(u"private.csv", "4172021000001", "AAAA");
    umask(previous);
    struct stat status {};
    ASSERT_EQ(stat("private.csv", &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}
#endif

TEST_F(CsvRecords, AnUnopenableFileTakesNoRowAndSaysSo) {
    EXPECT_FALSE(AppendCsvRow(u"", "1", "AAAA"));
    EXPECT_FALSE(AppendCsvRow(u"no/such/folder.csv", "1", "AAAA"));
    EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::current_path()));
}

// A file opened for a burn that then failed is not left behind, empty, by the attempt.
TEST_F(CsvRecords, AnAbandonedFileIsRemovedOnlyWhenTheAttemptMadeIt) {
    WriteFile(u"old.csv", "earlier\r\n");
    for (const char16_t* name : {u"new.csv", u"old.csv"}) {
        CsvFile file;
        ASSERT_TRUE(file.Open(name));
        file.Abandon();
    }
    EXPECT_EQ(ReadFile(u"new.csv"), "<missing>");
    EXPECT_EQ(ReadFile(u"old.csv"), "earlier\r\n");
}

// Attempts on several readers hold one file at once, by one name or another: the file that one
// of them made goes only when the last lets go of it with no row in it, and a header goes in once.
TEST_F(CsvRecords, AFileHeldByAnotherAttemptStays) {
    const std::string row = "user@example.com,2,BBBB,30,Tamrek,Tamrek Programmable Token\r\n";
    {
        // The one that made it gives up first; the other's row still lands in it.
        CsvFile maker, other;
        ASSERT_TRUE(maker.Open(u"shared.csv"));
        ASSERT_TRUE(other.Open(u"./shared.csv"));
        maker.Abandon();
        EXPECT_TRUE(other.AppendRow(row));
    }
    EXPECT_EQ(ReadFile(u"shared.csv"), kHeader + row);
    {
        // Both write: one header, the rows in the order they went in.
        CsvFile first, second;
        ASSERT_TRUE(first.Open(u"both.csv"));
        ASSERT_TRUE(second.Open(u"both.csv"));
        EXPECT_TRUE(second.AppendRow(row));
        EXPECT_TRUE(first.AppendRow(row));
    }
    EXPECT_EQ(ReadFile(u"both.csv"), kHeader + row + row);
    {
        // Neither writes: the file made for them goes with the last.
        CsvFile first, second;
        ASSERT_TRUE(first.Open(u"none.csv"));
        ASSERT_TRUE(second.Open(u"none.csv"));
        first.Abandon();
        EXPECT_TRUE(std::filesystem::exists("none.csv"));
        second.Abandon();
    }
    EXPECT_EQ(ReadFile(u"none.csv"), "<missing>");
}

TEST(ModelForSerial, ByTheFirstSevenCharacters) {
    const std::pair<const char*, const char*> cases[] = {
        {"4172031000001", "K710"},
        {"4172033000001", "K711"},
        {"4172020000001", "Pebble2"},
        {"4172021000001", "Pebble3"},
        {"4172029123456", "Pebble3"},
        {"4172032000001", "Cardlet1"},
        {"4172029", "Pebble3"},
        {"4172030000001", "Tamrek Programmable Token"},
        {"417202", "Tamrek Programmable Token"},
        {"", "Tamrek Programmable Token"},
        {"04172029", "Tamrek Programmable Token"},
    };
    for (const auto& [serial, model] : cases) EXPECT_EQ(ModelForSerial(serial), model) << serial;
}

// The secret field must be what Azure MFA and authenticator tools read as the burnt seed.
TEST_F(CsvRecords, SecretIsTheBase32OfTheBurntSeed) {
    const std::string seed = "12345678901234567890";  // the RFC 6238 test seed
    const auto* bytes = reinterpret_cast<const uint8_t*>(seed.data());
    AppendCsvRow(u"s.csv", "4172021000001", Base32Encode(bytes, seed.size()));

    std::istringstream text(ReadFile(u"s.csv"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    ASSERT_GE(lines.size(), 2u);
    std::vector<std::string> fields;
    std::istringstream row(lines[1].substr(0, lines[1].find('\r')));
    for (std::string field; std::getline(row, field, ',');) fields.push_back(field);
    ASSERT_EQ(fields.size(), 6u);
    const std::string secret = fields[2];
    EXPECT_TRUE(
        !secret.empty() && secret.size() <= 128 &&
        std::all_of(secret.begin(), secret.end(),
                    [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '2' && c <= '7'); }))
        << secret;
#ifndef _WIN32
    // coreutils wants the padding that the import leaves out.
    std::string padded = secret;
    while (padded.size() % 8) padded += '=';
    EXPECT_EQ(RunTool("base32", {"-d"}, padded), seed);
    // RFC 6238's 8-digit code for this seed at 59 s.
    EXPECT_EQ(RunTool("oathtool",
                      {"--totp", "-b", "-d", "8", "--now", "1970-01-01 00:00:59 UTC", secret}),
              "94287082");
#endif
}

}  // namespace
