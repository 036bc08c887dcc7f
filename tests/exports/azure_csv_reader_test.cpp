/*
 * Checks how the token CSV reader parses text made of a fixed header and rows: the fields of each
 * decoded TokenRecord, base32 secrets that keep every byte including trailing zeros, and a refusal
 * for each malformed input that names the line and leaves the token list empty. ReadAzureCsv is
 * then checked to put the file's name before the line number in its errors.
 */
#include "exports/azure_csv_reader.h"

#include <gtest/gtest.h>

#include "tests/exports/temp_folder.h"

namespace {

const std::string kHeader = "upn,serial number,secret key,time interval,manufacturer,model\r\n";

// As the window writes it: CR LF, upper case, no padding.
TEST(AzureCsvReader, ReadsTheWindowsRows) {
    std::vector<TokenRecord> tokens;
    std::string error;
    // The second row's secret is in lower case and is still accepted, decoding to "abcdefghij".
    ASSERT_TRUE(ParseAzureCsv(kHeader + "user@example.com,4172021000001,GEZDGNBVGY3TQOJQ,30,Tamrek,"
                                        "Pebble3\r\n"
                                        "someone@corp.example,0042,mfrggzdfmztwq2lk,60,Tamrek,"
                                        "Tamrek Programmable Token\r\n",
                              tokens, error))
        << error;
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].upn, "user@example.com");
    EXPECT_EQ(tokens[0].serial, "4172021000001");
    EXPECT_EQ(tokens[0].secret, Bytes({'1', '2', '3', '4', '5', '6', '7', '8', '9', '0'}));
    EXPECT_EQ(tokens[0].interval, 30);
    EXPECT_EQ(tokens[0].manufacturer, "Tamrek");
    EXPECT_EQ(tokens[0].model, "Pebble3");
    EXPECT_EQ(tokens[1].serial, "0042");  // leading zeros are part of the serial
    EXPECT_EQ(tokens[1].secret, Bytes({'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j'}));
    EXPECT_EQ(tokens[1].interval, 60);
}

// Every length of base32 that whole bytes give, with zero bytes at the end, which the seeds'
// decoder does not count: the secret must keep them, or the token's codes would not match.
TEST(AzureCsvReader, KeepsEverySecretByteIncludingTrailingZeros) {
    // Lengths whose bits make whole bytes: 2 characters (10 bits) give 1 byte, 7 give 4, 16 give
    // 10 and 24 give 15; "MFRGGAA" and "MFRGGZA" differ only in the last byte, 0 against 'd'.
    const std::pair<std::string, Bytes> cases[] = {
        {"AA", {0}},
        {"74", {0xFF}},
        {"7777777777777777AAAAAAAA",
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0}},
        {"GEZDGNBVGY3TQOIA", {'1', '2', '3', '4', '5', '6', '7', '8', '9', 0}},
        {"MFRGGAA", {'a', 'b', 'c', 0}},
        {"MFRGGZA", {'a', 'b', 'c', 'd'}},
    };
    for (const auto& [base32, bytes] : cases) {
        std::vector<TokenRecord> tokens;
        std::string error;
        ASSERT_TRUE(ParseAzureCsv(kHeader + "u@x.example,1," + base32 + ",30,Tamrek,K710\r\n",
                                  tokens, error))
            << base32 << ": " << error;
        ASSERT_EQ(tokens.size(), 1u);
        EXPECT_EQ(tokens[0].secret, bytes) << base32;
    }
}

TEST(AzureCsvReader, RefusesMalformedFilesNamingTheLine) {
    const std::string good = "u@x.example,4172021000001,GEZDGNBVGY3TQOJQ,30,Tamrek,Pebble3\r\n";
    // The secret may hold only base32 letters and the digits 2 to 7, so '1' and hex fail; a
    // 9-character secret (45 bits) makes no whole number of bytes, and 160 characters (100 bytes)
    // are refused with a message naming 96 bytes.
    const std::pair<std::string, std::string> cases[] = {
        {"", "no header"},
        {"serial,secret\r\n" + good, "line 1: expected the header"},
        {kHeader + good + "u@x.example,4172021000002,GEZDGNBVGY3TQOJQ,30,Tamrek\r\n",
         "line 3: expected 6 fields, found 5"},
        {kHeader + "u,1,GEZDGNBVGY3TQOJQ,30,Tamrek,K710,extra\r\n",
         "line 2: expected 6 fields, found 7"},
        {kHeader + "u,,GEZDGNBVGY3TQOJQ,30,Tamrek,K710\r\n", "line 2: the serial number is empty"},
        {kHeader + "u,1,,30,Tamrek,K710\r\n", "line 2: the secret key is empty"},
        {kHeader + "u,1,GEZDGNBVGY3TQOJ1,30,Tamrek,K710\r\n", "line 2: the secret key holds '1'"},
        {kHeader + "u,1,GEZDGNBVGY3TQOJQ====,30,Tamrek,K710\r\n", "holds '='"},
        {kHeader + "u,1,3132333435363738,30,Tamrek,K710\r\n", "holds '1'"},  // hex, not base32
        {kHeader + "u,1,GEZDGNBVG,30,Tamrek,K710\r\n", "no whole number of bytes"},
        {kHeader + "u,1," + std::string(160, 'A') + ",30,Tamrek,K710\r\n", "96 bytes"},
        {kHeader + "u,1,GEZDGNBVGY3TQOJQ,45,Tamrek,K710\r\n", "line 2: the time interval is '45'"},
        {kHeader + "u,1,GEZDGNBVGY3TQOJQ, 30,Tamrek,K710\r\n", "time interval is ' 30'"},
        {kHeader + "u,\"1,2\",GEZDGNBVGY3TQOJQ,30,Tamrek,K710\r\n", "line 2: quoted fields"},
        {kHeader + good + good, "line 3: serial number 4172021000001 is on line 2 too"},
        {kHeader + "\r\n" + good + "u,1\x1b[2J,GEZDGNBVGY3TQOJQ,30,Tamrek,K710\r\n",
         "line 4: the row holds a control character"},
    };
    // The token list must stay empty even when good rows come before the bad one, so one bad line
    // refuses the whole file.
    for (const auto& [text, expected] : cases) {
        std::vector<TokenRecord> tokens;
        std::string error;
        EXPECT_FALSE(ParseAzureCsv(text, tokens, error)) << text;
        EXPECT_NE(error.find(expected), std::string::npos) << error << "\nwanted: " << expected;
        EXPECT_TRUE(tokens.empty());
    }
}

TEST(AzureCsvReader, FileErrorsNameTheFile) {
    TempFolder folder;
    std::vector<TokenRecord> tokens;
    std::string error;
    EXPECT_FALSE(ReadAzureCsv(folder / "missing.csv", tokens, error));
    EXPECT_NE(error.find("missing.csv"), std::string::npos) << error;

    // An interval of 31 makes the file bad, and the error starts with the file's name and then the
    // line.
    WriteWhole(folder / "bad.csv", kHeader + "u,1,GEZDGNBVGY3TQOJQ,31,Tamrek,K710\r\n");
    EXPECT_FALSE(ReadAzureCsv(folder / "bad.csv", tokens, error));
    EXPECT_NE(error.find("bad.csv, line 2:"), std::string::npos) << error;
}

}  // namespace
