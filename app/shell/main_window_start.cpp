/*
 * Pairs four text members of DialogState with their control IDs in one table, which
 * UpdateBoundControls walks from members to controls and TakeBoundControls walks back.
 * StartMainWindow and EndMainWindow bracket the library's lifetime through the
 * TokenLibraryLoader's three functions, and m_hTokenLib is the state they share.
 */
#include "app/shell/main_window_start.h"

#include "burn/burn_journal.h"
#include "burn/burn_procedure.h"
#include "burn/burn_records.h"
#include "burn/token_clock.h"
#include "dialog/dialog_state.h"
#include "dialog/text.h"
#include "keys/customer_key.h"
#include "keys/sm4.h"
#include "loops/loops.h"
#include "res/resource.h"
#include "seeds/random_text.h"
#include "seeds/seed_source.h"
#include "token/reader_access.h"
#include "token/token_library.h"
#include "token/token_loading.h"

namespace {

constexpr char kLoadLibraryFailed[] = "Load library failed";

// A pointer to member lets one loop read and write each bound text of any DialogState.
struct BoundText {
    SharedText DialogState::*member;
    int id;
};
// The data exchange of the main window, in its order.
constexpr BoundText kBoundTexts[] = {
    {&DialogState::m_strSeedFile, IDC_SEEDS_FILE_PATH},
    {&DialogState::m_strSerial, IDC_SERIAL},
    {&DialogState::m_strTime, IDC_TIME},
    {&DialogState::m_strStatus, IDC_STATUS},
};

}  // namespace

// Binds the real library functions; tests and tools pass their own three functions instead.
TokenLibraryLoader TokenLibraryLoader::Real() {
    return {&LoadTokenLibrary, &ResolveTokenApi, &UnloadTokenLibrary};
}

void UpdateBoundControls(Dialog& dlg) {
    for (const BoundText& bound : kBoundTexts) {
        const std::u16string text = (dlg.state.*bound.member).Get();
        // Unchanged controls are left alone, so a refresh without news changes nothing.
        if (dlg.ui.GetText(bound.id) != text) dlg.ui.SetText(bound.id, text);
    }
}

void TakeBoundControls(Dialog& dlg) {
    // Every member is overwritten with its control's text, even when the text is unchanged.
    for (const BoundText& bound : kBoundTexts)
        (dlg.state.*bound.member).Set(dlg.ui.GetText(bound.id));
}

void StartMainWindow(Dialog& dlg, const TokenLibraryLoader& loader) {
    DialogState& state = dlg.state;
    dlg.ui.Hide(IDC_SEAL);
    dlg.ui.SetText(IDC_CSV_NAME, Latin1ToUtf16(RandomDigits() + ".csv"));
    FillUtcTime(dlg);
    ReleaseReader();
    state.m_hTokenLib = loader.load();
    // When the load fails, the columns, counters, key and log file are skipped, but the reader
    // monitor still starts. m_hTokenLib stays null, so EndMainWindow unloads nothing.
    if (!state.m_hTokenLib) {
        dlg.ui.MessageBox(Utf8ToUtf16(kLoadLibraryFailed));
    } else {
        loader.resolve(state.m_hTokenLib, g_tokenApi);
        SetStorageKey();
        dlg.ui.ListInsertColumn(IDC_LOG_LIST, 0, u"Serial Number", 280);
        dlg.ui.ListInsertColumn(IDC_LOG_LIST, 1, u"State", 180);
        g_totalCount = 0;
        g_successCount = 0;
        g_failCount = 0;
        state.m_strStatus.Set({});
        state.m_bBurning = 0;
        g_seedSource = kSeedSourceNone;
        g_readPending = 1;
        g_burnPending = 1;
        g_watchState = 0;
        LoadDefaultCustomerKey();
        OpenLogFile(dlg);
        ReportUnsettledBurns(dlg);
    }
    StartReaderMonitor(dlg);
}

void EndMainWindow(DialogState& state, const TokenLibraryLoader& loader) {
    CloseLogFile();
    if (state.m_hTokenLib) loader.unload(state.m_hTokenLib);
    // Nulled again after unload, so a second call skips the unload.
    state.m_hTokenLib = nullptr;
}
