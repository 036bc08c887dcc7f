// BURN SEED: one press arms one burn, a press while armed stops it; seeds that would burn a wrong
// secret are refused before anything is armed.
#include <gtest/gtest.h>

#include "burn/burn_procedure.h"
#include "dialog/text.h"
#include "res/resource.h"
#include "tests/support/fake_window.h"

namespace {

struct ArmCase {
    const char* name;
    bool armedBefore;
    std::u16string field;
    std::u16string fieldAfter;  // what the press writes back
    std::u16string refusal;     // the application message box, empty when the press is taken
};
void PrintTo(const ArmCase& c, std::ostream* os) {
    *os << c.name;
}

class Arming : public ::testing::TestWithParam<ArmCase> {};

TEST_P(Arming, PressArmsStopsOrRefuses) {
    const ArmCase& c = GetParam();
    FakeDialog f;
    f.ui.SetText(IDC_SEED, c.field);
    const std::u16string buttonBefore = c.armedBefore ? kBurnButtonArmed : kBurnButtonIdle;
    f.ui.SetText(IDC_BURN_SEED, buttonBefore);
    f.state.m_bBurning = c.armedBefore ? 1 : 0;
    g_burnPending = 0;

    OnBurnSeed(f.dlg);

    EXPECT_EQ(f.ui.GetText(IDC_SEED), c.fieldAfter);
    EXPECT_TRUE(f.ui.messages().empty());
    if (!c.refusal.empty()) {
        // Nothing changes but the field; the button is usable again at once.
        EXPECT_EQ(f.ui.appMessages(), Texts{c.refusal});
        EXPECT_EQ(f.state.m_bBurning.load(), c.armedBefore ? 1 : 0);
        EXPECT_EQ(g_burnPending.load(), 0);
        EXPECT_EQ(f.ui.GetText(IDC_BURN_SEED), buttonBefore);
        EXPECT_TRUE(f.ui.control(IDC_BURN_SEED).enabled);
        EXPECT_TRUE(f.ui.RunEnableTimers().empty());
        return;
    }
    EXPECT_TRUE(f.ui.appMessages().empty());
    const bool armed = !c.armedBefore;
    EXPECT_EQ(f.state.m_bBurning.load(), armed ? 1 : 0);
    EXPECT_EQ(g_burnPending.load(), 1);
    EXPECT_EQ(f.ui.GetText(IDC_BURN_SEED), armed ? kBurnButtonArmed : kBurnButtonIdle);
    // Disabled now, enabled again by a 500 ms timer rather than a wait.
    EXPECT_FALSE(f.ui.control(IDC_BURN_SEED).enabled);
    EXPECT_EQ(f.ui.RunEnableTimers(), std::vector<int>{500});
    EXPECT_TRUE(f.ui.control(IDC_BURN_SEED).enabled);
}

const std::u16string k16 = u"GEZDGNBVGY3TQOJQ";
const std::u16string k154 = std::u16string(153, u'A') + u"Q";  // 96 bytes
const std::u16string k160 = std::u16string(159, u'A') + u"Q";  // 100 bytes

INSTANTIATE_TEST_SUITE_P(
    Cases, Arming,
    ::testing::Values(
        ArmCase{"SixteenCharactersArm", false, k16, k16, u""},
        ArmCase{"BlanksAreRemovedAndWrittenBack", false, u" GEZD GNBV GY3T QOJQ ", k16, u""},
        ArmCase{"FifteenAreTooShort", false, u"GEZDGNBVGY3TQOJ", u"GEZDGNBVGY3TQOJ",
                u"Seed too short"},
        ArmCase{"BlanksDoNotCount", false, u"GEZD GNBV GY3T QOJ", u"GEZDGNBVGY3TQOJ",
                u"Seed too short"},
        ArmCase{"EmptyIsTooShort", false, u"", u"", u"Seed too short"},
        ArmCase{"LowerCaseAndPaddingAreNormalised", false, u"gezdgnbv gy3tqojq mfrgg===",
                u"GEZDGNBVGY3TQOJQMFRGG", u""},
        ArmCase{"PaddingDoesNotCount", false, u"GEZDGNBVGY3TQO==", u"GEZDGNBVGY3TQO",
                u"Seed too short"},
        ArmCase{"DigitOutsideTheAlphabet", false, u"GEZDGNBVGY3TQOJ1", u"GEZDGNBVGY3TQOJ1",
                u"Seed is not valid base32"},
        ArmCase{"PaddingInside", false, u"GEZDGNBV=Y3TQOJQ", u"GEZDGNBV=Y3TQOJQ",
                u"Seed is not valid base32"},
        ArmCase{"NonAsciiLetter", false, Utf8ToUtf16("GEZDGNBVGY3TQOJÉ"),
                Utf8ToUtf16("GEZDGNBVGY3TQOJÉ"), u"Seed is not valid base32"},
        ArmCase{"NinetySixBytesArm", false, k154, k154, u""},
        ArmCase{"MoreThanNinetySixBytes", false, k160, k160, u"Seed too long"},
        // 130 bits are 16 bytes; the last u"Z" sets one of the two left over, which would decode
        // to a seventeenth byte.
        ArmCase{"BitsBeyondTheLastByte", false, u"GEZDGNBVGY3TQOJQGEZDGNBVGZ",
                u"GEZDGNBVGY3TQOJQGEZDGNBVGZ", u"Seed is not valid base32"},
        ArmCase{"NoByteAtAll", false, u"AAAAAAAA AAAAAAAA", u"AAAAAAAAAAAAAAAA", u"Seed too short"},
        ArmCase{"StopDisarms", true, k16, k16, u""},
        ArmCase{"StopWithAnEmptyFieldDisarms", true, u"", u"", u""},
        ArmCase{"StopWithAnInvalidFieldDisarms", true, u"not base32!", u"NOTBASE32!", u""}));

}  // namespace
