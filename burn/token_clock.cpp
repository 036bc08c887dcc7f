#include "burn/token_clock.h"

#include <atomic>
#include <cstdio>

#include "burn/token_messages.h"
#include "dialog/lock_serving_window.h"
#include "dialog/text.h"
#include "keys/customer_key.h"
#include "res/resource.h"
#include "token/token_library.h"

namespace {

constexpr char16_t kTimeAdjusted[] = u"☑ time has been adjusted!";
constexpr char16_t kSetTimeFailed[] = u"operation failed!";
constexpr char16_t kSealDone[] = u"CardSeal success!";
constexpr char16_t kSealFailed[] = u"CardSeal failed!";

std::chrono::sys_seconds SystemUtc() {
    return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

std::atomic<UtcClock> g_utcClock{&SystemUtc};

// "year/MM/DD/hh/mm/ss" of a UTC instant; the year has as many digits as it has.
std::u16string UtcTimeText(std::chrono::sys_seconds time) {
    using namespace std::chrono;
    const sys_days day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss<seconds> clock{time - day};
    char text[256];
    std::snprintf(text, sizeof text, "%d/%02u/%02u/%02d/%02d/%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return Latin1ToUtf16(text);
}

enum class Outcome { kVerifyFailed, kDone, kFailed };

// CardVerify and the operation it opens, as one pair under the token lock, so that no call of
// the watch loop (a read, or a burn's own verify) comes between them. The UI thread serves the
// loops' requests while it waits for the lock; the caller shows its message after the lock is
// released.
template <typename Operation>
Outcome VerifyThen(Dialog& dlg, Operation operation) {
    const std::u16string reader = g_readerName.Get();
    const std::u16string key = g_customerKey.Get();
    auto lock = LockServingWindow(TokenLock(reader), dlg.ui);
    if (CallCardVerify(reader, key) != 0) return Outcome::kVerifyFailed;
    return operation(reader, key) == 0 ? Outcome::kDone : Outcome::kFailed;
}

}  // namespace

void SetUtcClock(UtcClock clock) {
    g_utcClock = clock ? clock : &SystemUtc;
}

std::u16string CurrentUtcTimeText() {
    return UtcTimeText(g_utcClock.load()());
}

void FillUtcTime(Dialog& dlg) {
    dlg.ui.SetText(IDC_UTC_TIME, CurrentUtcTimeText());
}

void OnCurrentTime(Dialog& dlg) {
    FillUtcTime(dlg);
}

void OnSetTime(Dialog& dlg) {
    // Without the library, or without either entry point, nothing is called.
    if (!g_tokenApi.CardVerify || !g_tokenApi.CardSetTime) {
        dlg.ui.MessageBox(kSetTimeFailed);
        return;
    }
    // The field goes to the token as it stands: the operator may have typed over it.
    const std::u16string utcTime = dlg.ui.GetText(IDC_UTC_TIME);
    const Outcome outcome =
        VerifyThen(dlg, [&](const std::u16string& reader, const std::u16string& key) {
            return CallCardSetTime(reader, key, utcTime);
        });
    dlg.ui.MessageBox(outcome == Outcome::kVerifyFailed ? kCardVerifyFailed
                      : outcome == Outcome::kDone       ? kTimeAdjusted
                                                        : kSetTimeFailed);
}

void OnSeal(Dialog& dlg) {
    if (!g_tokenApi.CardVerify || !g_tokenApi.CardSeal) {
        dlg.ui.MessageBox(kSealFailed);
        return;
    }
    const Outcome outcome =
        VerifyThen(dlg, [](const std::u16string& reader, const std::u16string& key) {
            return CallCardSeal(reader, key);
        });
    dlg.ui.MessageBox(outcome == Outcome::kVerifyFailed ? kCardVerifyFailed
                      : outcome == Outcome::kDone       ? kSealDone
                                                        : kSealFailed);
}
