/*
 * Handlers for the small commands around the seed field: each works only through the dialog's
 * window operations, clearing or filling the seed edit, enabling the CSV name edit, or opening one
 * of two links built from the host name the build sets.
 */
#include "seeds/seed_commands.h"

#include <string>

#include "dialog/text.h"
#include "res/resource.h"
#include "seeds/random_text.h"

#ifndef ONDREL_WEB_HOST
#error "ONDREL_WEB_HOST must name the vendor web site (set by the build)"
#endif

namespace {

const char* const kDocumentationLink =
    "https://" ONDREL_WEB_HOST "/shop/page/windows-ondrel?fromexe";
const char* const kSeedTestLink = "https://" ONDREL_WEB_HOST "/site/page/veltrisk?fromexe&key=";

}  // namespace

void OnClearSeed(Dialog& dlg) {
    dlg.ui.SetText(IDC_SEED, std::u16string());
}

void OnRandomSeed(Dialog& dlg) {
    const std::string seed = RandomBase32Seed();
    dlg.ui.SetText(IDC_SEED, Latin1ToUtf16(seed));
}

void OnSaveCsvClicked(Dialog& dlg) {
    // The name edit follows the check box's new state, so it is editable only while saving is
    // chosen.
    dlg.ui.Enable(IDC_CSV_NAME, dlg.ui.IsChecked(IDC_SAVE_CSV));
}

void OnTestCurrentSeed(Dialog& dlg) {
    // The seed goes into the link exactly as typed.
    dlg.ui.OpenUrl(Utf8ToUtf16(kSeedTestLink) + dlg.ui.GetText(IDC_SEED));
}

void OnOnlineDocumentation(Dialog& dlg) {
    dlg.ui.OpenUrl(Utf8ToUtf16(kDocumentationLink));
}
