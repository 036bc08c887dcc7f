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
#include "dialog/text.h"
#include "res/resource.h"
#include "seeds/base32.h"
#include "tests/burn/working_folder.h"
#include "tests/support/fake_window.h"

namespace {

const std::string kHeader = "upn,serial number,secret key,time interval,manufacturer,model\r\n";

using CsvFile = InWorkingFolder;

TEST_F(CsvFile, HeaderOnlyForANewFile) {
    AppendCsvRow(u"a.csv", u"4172021000001", u"GEZDGNBVGY3TQOJQ");
    AppendCsvRow(u"a.csv", u"4172033000002", u"MFRGGZDFMZTWQ2LK");
    EXPECT_EQ(ReadFile(u"a.csv"), kHeader +
                                      "user@example.com,4172021000001,GEZDGNBVGY3TQOJQ,30,Tamrek,"
                                      "Pebble3\r\n"
                                      "user@example.com,4172033000002,MFRGGZDFMZTWQ2LK,30,Tamrek,"
                                      "K711\r\n");

    // An existing file with rows gets none; an empty one gets its header.
    WriteFile(u"old.csv", "earlier\r\n");
    WriteFile(u"empty.csv", "");
    AppendCsvRow(u"old.csv", u"1", u"AAAA");
    AppendCsvRow(u"empty.csv", u"1", u"AAAA");
    const std::string row = "user@example.com,1,AAAA,30,Tamrek,Tamrek Programmable Token\r\n";
    EXPECT_EQ(ReadFile(u"old.csv"), "earlier\r\n" + row);
    EXPECT_EQ(ReadFile(u"empty.csv"), kHeader + row);
}

#ifndef _WIN32
// It holds token secrets in clear: a new file is its owner's alone, whatever the umask allows.
TEST_F(CsvFile, NewFileIsReadableByItsOwnerOnly) {
    const mode_t previous = umask(0);
    AppendCsvRow(u"private.csv", u"4172021000001", u"AAAA");
    umask(previous);
    struct stat status {};
    ASSERT_EQ(stat("private.csv", &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}
#endif

TEST_F(CsvFile, WrittenOnlyWhenTheBoxIsTicked) {
    FakeDialog fake;
    fake.ui.SetText(IDC_CSV_NAME, u"12345.csv");
    AppendCsvRowIfTicked(fake.dlg, u"4172021000001", u"AAAA");
    EXPECT_EQ(ReadFile(u"12345.csv"), "<missing>");

    fake.ui.SetChecked(IDC_SAVE_CSV, true);
    AppendCsvRowIfTicked(fake.dlg, u"4172021000001", u"AAAA");
    EXPECT_EQ(ReadFile(u"12345.csv"),
              kHeader + "user@example.com,4172021000001,AAAA,30,Tamrek,Pebble3\r\n");
}

TEST_F(CsvFile, AnUnopenableFileIsSkippedSilently) {
    AppendCsvRow(u"", u"1", u"AAAA");
    AppendCsvRow(u"no/such/folder.csv", u"1", u"AAAA");
    EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::current_path()));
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
TEST_F(CsvFile, SecretIsTheBase32OfTheBurntSeed) {
    const std::string seed = "12345678901234567890";  // the RFC 6238 test seed
    const auto* bytes = reinterpret_cast<const uint8_t*>(seed.data());
    AppendCsvRow(u"s.csv", u"4172021000001", Latin1ToUtf16(Base32Encode(bytes, seed.size())));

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
