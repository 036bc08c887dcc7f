#include "app/win32/main_dialog.h"

#include "app/shell/message_map.h"
#include "burn/burn_journal.h"
#include "burn/burn_procedure.h"
#include "burn/burn_records.h"
#include "burn/token_clock.h"
#include "dialog/text.h"
#include "keys/customer_key.h"
#include "keys/sm4.h"
#include "loops/loops.h"
#include "res/resource.h"
#include "seeds/random_text.h"
#include "seeds/seed_source.h"
#include "token/reader_access.h"
#include "token/token_library.h"

namespace {

constexpr char kLoadLibraryFailed[] = "Load library failed";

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

Win32TokenLibrary Win32TokenLibrary::Real() {
    return {&LoadTokenLibrary, &ResolveTokenApi, &UnloadTokenLibrary};
}

Win32MainDialog::Win32MainDialog(Win32TokenLibrary library)
    : window_({[this](int id) { OnCommand(id); }, [this] { OnUpdateView(); }}),
      library_(std::move(library)) {}

Win32MainDialog::~Win32MainDialog() {
    OnDestroy();
}

int Win32MainDialog::DoModal() {
    if (!Open()) return -1;
    const int result = window_.Run();
    Close(result);
    return result;
}

bool Win32MainDialog::Open() {
    if (!window_.Create()) return false;
    OnInitDialog();
    window_.Show();
    return true;
}

void Win32MainDialog::Close(int result) {
    // OK copies the bound controls back into their members while the window is still there.
    if (result == IDOK && !destroyed_)
        for (const BoundText& bound : kBoundTexts)
            (state_.*bound.member).Set(window_.GetText(bound.id));
    OnDestroy();
}

bool Win32MainDialog::OnInitDialog() {
    // 1. The members' (still empty) texts into their controls. 2. and 3., the about item and the
    // icons, the window set up as it was created; 4. Seal hidden.
    OnUpdateView();
    window_.Hide(IDC_SEAL);
    // 5. A proposed CSV file name, 6. the current UTC time, 7. no reader connection.
    window_.SetText(IDC_CSV_NAME, Latin1ToUtf16(RandomDigits() + ".csv"));
    FillUtcTime(dlg_);
    ReleaseReader();
    // 8. The token library and the burn state; without the library the rest is skipped.
    state_.m_hTokenLib = library_.load();
    if (!state_.m_hTokenLib) {
        window_.MessageBox(Utf8ToUtf16(kLoadLibraryFailed));
    } else {
        library_.resolve(state_.m_hTokenLib, g_tokenApi);
        SetStorageKey();
        window_.ListInsertColumn(IDC_LOG_LIST, 0, u"Serial Number", 280);
        window_.ListInsertColumn(IDC_LOG_LIST, 1, u"State", 180);
        g_totalCount = 0;
        g_successCount = 0;
        g_failCount = 0;
        state_.m_strStatus.Set({});
        state_.m_bBurning = 0;
        g_seedSource = kSeedSourceNone;
        g_readPending = 1;
        g_burnPending = 1;
        g_watchState = 0;
        LoadDefaultCustomerKey();
        OpenLogFile(dlg_);
        ReportUnsettledBurns(dlg_);
    }
    // 9. The reader monitor; 10., the focus, Show gives.
    StartReaderMonitor(dlg_);
    return true;
}

void Win32MainDialog::OnUpdateView() {
    for (const BoundText& bound : kBoundTexts) {
        const std::u16string text = (state_.*bound.member).Get();
        // Unchanged controls are left alone, so a refresh without news changes nothing.
        if (window_.GetText(bound.id) != text) window_.SetText(bound.id, text);
    }
}

void Win32MainDialog::OnCommand(int id) {
    if (window_.Ended()) return;
    if (CommandHandler handler = FindCommandHandler(id)) handler(dlg_);
}

void Win32MainDialog::OnDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    // The loops end first, served while they finish their passes; a request still pending is
    // answered, any later one refused, so no thread is left waiting for a window that is gone.
    StopLoops(dlg_);
    window_.ServePendingRequests();
    window_.Destroy();
    CloseLogFile();
    if (state_.m_hTokenLib) library_.unload(state_.m_hTokenLib);
    state_.m_hTokenLib = nullptr;
}
