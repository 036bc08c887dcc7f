// The sample seed library: seeds derived from the serial number and the master secret beside it.
#include <gtest/gtest.h>

#include "seeds/seed_source.h"
#include "tests/seeds/seed_test_support.h"
#include "tests/support/fake_window.h"

namespace {

// HMAC-SHA256 with twenty 0x0b bytes as key over "Hi There" (RFC 4231, case 1), first 20 bytes.
const std::string kMaster = "0b0b0b0b0b0b0b0b0b0b\n0b0b0b0b 0b0b0b0b0b0b\n";
const std::string kHiThereSeed(
    "\xb0\x34\x4c\x61\xd8\xdb\x38\x53\x5c\xa8\xaf\xce\xaf\x0b\xf1\x2b\x88\x1d\xc2\x00", 20);

struct SampleCase {
    const char* name;
    const char* master;  // content of seed_master.key, null for no file
    std::string serial;
    int room;
    std::string expected;  // empty: no seed
};
void PrintTo(const SampleCase& c, std::ostream* os) {
    *os << c.name;
}

class SampleSeedLibraryTest : public ::testing::TestWithParam<SampleCase> {};

TEST_P(SampleSeedLibraryTest, AnswersThroughTheCommand) {
    const SampleCase& c = GetParam();
    ResetSeedState();
    ScratchFolder folder;  // each case has its own copy, beside its own key file
    const std::u16string library = folder.Copy(u"" SAMPLE_SEED_LIBRARY, u"tamrek_seedlib.so");
    ASSERT_FALSE(library.empty());
    if (c.master != nullptr) folder.Write(u"seed_master.key", c.master);

    FakeDialog f;
    f.ui.NextFileDialogAnswer(library);
    OnSelectSeedsFile(f.dlg);
    ASSERT_TRUE(f.ui.messages().empty());
    ASSERT_NE(g_pfnGetSeed, nullptr);

    unsigned char seed[96] = {};
    int seedLen = c.room;
    const int result = g_pfnGetSeed(c.serial.data(), int(c.serial.size()), seed, &seedLen);
    if (c.expected.empty()) {
        EXPECT_NE(result, 0);
        EXPECT_EQ(seedLen, c.room);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(seed), 96), std::string(96, '\0'));
    } else {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(seed), size_t(seedLen)), c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SampleSeedLibraryTest,
    ::testing::Values(SampleCase{"KnownSeed", kMaster.c_str(), "Hi There", 96, kHiThereSeed},
                      SampleCase{"NoKeyFile", nullptr, "Hi There", 96, {}},
                      SampleCase{"ShortMasterSecret", "0b0b0b0b", "Hi There", 96, {}},
                      SampleCase{
                          "NotHex", "0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0g", "Hi There", 96, {}},
                      SampleCase{"BufferTooSmall", kMaster.c_str(), "Hi There", 19, {}},
                      SampleCase{"EmptySerial", kMaster.c_str(), "", 96, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
