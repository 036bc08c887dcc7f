// BURN SEED: one press arms one burn, a press while armed stops it; seeds that would burn a wrong
// secret are refused before anything is armed.
#include <gtest/gtest.h>

#include "burn/burn_procedure.h"
#include "res/resource.h"
#include "tests/keys/qt_printers.h"
#include "tests/support/fake_window.h"

namespace {

struct ArmCase {
    const char* name;
    bool armedBefore;
    QString field;
    QString fieldAfter;  // what the press writes back
    QString refusal;     // the application message box, empty when the press is taken
};
void PrintTo(const ArmCase& c, std::ostream* os) {
    *os << c.name;
}

class Arming : public ::testing::TestWithParam<ArmCase> {};

TEST_P(Arming, PressArmsStopsOrRefuses) {
    const ArmCase& c = GetParam();
    FakeDialog f;
    f.ui.SetText(IDC_SEED, c.field);
    const QString buttonBefore = c.armedBefore ? kBurnButtonArmed : kBurnButtonIdle;
    f.ui.SetText(IDC_BURN_SEED, buttonBefore);
    f.state.m_bBurning = c.armedBefore ? 1 : 0;
    g_burnPending = 0;

    OnBurnSeed(f.dlg);

    EXPECT_EQ(f.ui.GetText(IDC_SEED), c.fieldAfter);
    EXPECT_TRUE(f.ui.messages().isEmpty());
    if (!c.refusal.isEmpty()) {
        // Nothing changes but the field; the button is usable again at once.
        EXPECT_EQ(f.ui.appMessages(), QStringList{c.refusal});
        EXPECT_EQ(f.state.m_bBurning.load(), c.armedBefore ? 1 : 0);
        EXPECT_EQ(g_burnPending.load(), 0);
        EXPECT_EQ(f.ui.GetText(IDC_BURN_SEED), buttonBefore);
        EXPECT_TRUE(f.ui.control(IDC_BURN_SEED).enabled);
        EXPECT_TRUE(f.ui.RunEnableTimers().empty());
        return;
    }
    EXPECT_TRUE(f.ui.appMessages().isEmpty());
    const bool armed = !c.armedBefore;
    EXPECT_EQ(f.state.m_bBurning.load(), armed ? 1 : 0);
    EXPECT_EQ(g_burnPending.load(), 1);
    EXPECT_EQ(f.ui.GetText(IDC_BURN_SEED), armed ? kBurnButtonArmed : kBurnButtonIdle);
    // Disabled now, enabled again by a 500 ms timer rather than a wait.
    EXPECT_FALSE(f.ui.control(IDC_BURN_SEED).enabled);
    EXPECT_EQ(f.ui.RunEnableTimers(), std::vector<int>{500});
    EXPECT_TRUE(f.ui.control(IDC_BURN_SEED).enabled);
}

const QString k16 = "GEZDGNBVGY3TQOJQ";
const QString k154 = QString(153, 'A') + "Q";  // 96 bytes
const QString k160 = QString(159, 'A') + "Q";  // 100 bytes

INSTANTIATE_TEST_SUITE_P(
    Cases, Arming,
    ::testing::Values(
        ArmCase{"SixteenCharactersArm", false, k16, k16, ""},
        ArmCase{"BlanksAreRemovedAndWrittenBack", false, " GEZD GNBV GY3T QOJQ ", k16, ""},
        ArmCase{"FifteenAreTooShort", false, "GEZDGNBVGY3TQOJ", "GEZDGNBVGY3TQOJ",
                "Seed too short"},
        ArmCase{"BlanksDoNotCount", false, "GEZD GNBV GY3T QOJ", "GEZDGNBVGY3TQOJ",
                "Seed too short"},
        ArmCase{"EmptyIsTooShort", false, "", "", "Seed too short"},
        ArmCase{"LowerCaseAndPaddingAreNormalised", false,
                "gezdgnbv gy3tqojq mfrgg===", "GEZDGNBVGY3TQOJQMFRGG", ""},
        ArmCase{"PaddingDoesNotCount", false, "GEZDGNBVGY3TQO==", "GEZDGNBVGY3TQO",
                "Seed too short"},
        ArmCase{"DigitOutsideTheAlphabet", false, "GEZDGNBVGY3TQOJ1", "GEZDGNBVGY3TQOJ1",
                "Seed is not valid base32"},
        ArmCase{"PaddingInside", false, "GEZDGNBV=Y3TQOJQ", "GEZDGNBV=Y3TQOJQ",
                "Seed is not valid base32"},
        ArmCase{"NonAsciiLetter", false, QString::fromUtf8("GEZDGNBVGY3TQOJÉ"),
                QString::fromUtf8("GEZDGNBVGY3TQOJÉ"), "Seed is not valid base32"},
        ArmCase{"NinetySixBytesArm", false, k154, k154, ""},
        ArmCase{"MoreThanNinetySixBytes", false, k160, k160, "Seed too long"},
        // 130 bits are 16 bytes; the last "Z" sets one of the two left over, which would decode
        // to a seventeenth byte.
        ArmCase{"BitsBeyondTheLastByte", false, "GEZDGNBVGY3TQOJQGEZDGNBVGZ",
                "GEZDGNBVGY3TQOJQGEZDGNBVGZ", "Seed is not valid base32"},
        ArmCase{"NoByteAtAll", false, "AAAAAAAA AAAAAAAA", "AAAAAAAAAAAAAAAA", "Seed too short"},
        ArmCase{"StopDisarms", true, k16, k16, ""},
        ArmCase{"StopWithAnEmptyFieldDisarms", true, "", "", ""},
        ArmCase{"StopWithAnInvalidFieldDisarms", true, "not base32!", "NOTBASE32!", ""}));

}  // namespace
