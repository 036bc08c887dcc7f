// The commands around the seed field and the two web links.
#include "seeds/seed_commands.h"

#include <gtest/gtest.h>

#include "res/resource.h"
#include "tests/support/fake_window.h"

namespace {

// Covers both a filled field and one that is already empty, so clearing an empty field must also
// leave it empty.
TEST(SeedCommands, ClearEmptiesTheField) {
    FakeDialog f;
    for (const std::u16string& before : {std::u16string(u"JBSWY3DPEHPK3PXP"), std::u16string()}) {
        f.ui.SetText(IDC_SEED, before);
        OnClearSeed(f.dlg);
        EXPECT_EQ(f.ui.GetText(IDC_SEED), std::u16string());
    }
}

TEST(SeedCommands, RandomReplacesTheFieldWithANewSeed) {
    FakeDialog f;
    f.ui.SetText(IDC_SEED, u"old seed");
    OnRandomSeed(f.dlg);
    const std::u16string first = f.ui.GetText(IDC_SEED);
    // Thirty-two base32 characters carry 32 × 5 = 160 bits, which is 20 bytes.
    EXPECT_EQ(first.size(), 32u);
    for (char16_t c : first)
        EXPECT_NE(std::u16string_view(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ234567").find(c),
                  std::u16string_view::npos)
            << int(c);

    // A second press must give a different value, and with 160 random bits a repeat would be
    // vanishingly unlikely.
    OnRandomSeed(f.dlg);
    EXPECT_EQ(f.ui.GetText(IDC_SEED).size(), 32u);
    EXPECT_NE(f.ui.GetText(IDC_SEED), first);
}

TEST(SeedCommands, CsvCheckBoxSwitchesTheNameFieldAndKeepsItsText) {
    FakeDialog f;
    f.ui.SetText(IDC_CSV_NAME, u"48213.csv");
    f.ui.Enable(IDC_CSV_NAME, false);
    // The order true, false, true covers enabling, disabling and enabling again, and the text is
    // checked after each step.
    for (bool checked : {true, false, true}) {
        f.ui.SetChecked(IDC_SAVE_CSV, checked);
        OnSaveCsvClicked(f.dlg);
        EXPECT_EQ(f.ui.control(IDC_CSV_NAME).enabled, checked);
        EXPECT_EQ(f.ui.GetText(IDC_CSV_NAME), u"48213.csv");
    }
}

TEST(SeedCommands, DocumentationLink) {
    FakeDialog f;
    OnOnlineDocumentation(f.dlg);
    EXPECT_EQ(f.ui.urls(), Texts{u"https://" ONDREL_WEB_HOST u"/shop/page/windows-ondrel?fromexe"});
}

// The seed goes into the link as typed: not trimmed, upper-cased or encoded.
TEST(SeedCommands, SeedTestLinkCarriesTheFieldUnchanged) {
    const std::u16string base = u"https://" ONDREL_WEB_HOST "/site/page/veltrisk?fromexe&key=";
    // The third seed keeps its blanks, lower case and "&x=1", so the expected link ends in "key=
    // jbsw y3dp&x=1 ".
    for (const std::u16string& seed : {std::u16string(), std::u16string(u"JBSWY3DPEHPK3PXP"),
                                       std::u16string(u" jbsw y3dp&x=1 ")}) {
        FakeDialog f;
        f.ui.SetText(IDC_SEED, seed);
        OnTestCurrentSeed(f.dlg);
        EXPECT_EQ(f.ui.urls(), Texts{base + seed});
        EXPECT_EQ(f.ui.GetText(IDC_SEED), seed);
    }
}

}  // namespace
