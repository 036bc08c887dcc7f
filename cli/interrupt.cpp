/*
 * Turns Ctrl-C and termination requests into a flag. The constructor clears g_requested and
 * installs a handler that only sets it. Requested reads the flag, and the destructor puts back the
 * previous handling. The flag and the saved handlers are process-wide rather than per object.
 */
#include "cli/interrupt.h"

#include <atomic>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#endif

namespace {

// Lock-free, so that the handler may set it.
std::atomic<bool> g_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

#ifdef _WIN32
BOOL WINAPI OnControl(DWORD event) {
    // Other console events return FALSE, so the next handler in the chain deals with them.
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    g_requested.store(true);
    return TRUE;
}
#else
struct sigaction g_oldInt;
struct sigaction g_oldTerm;

void OnSignal(int) {
    g_requested.store(true);
}
#endif

}  // namespace

InterruptRequests::InterruptRequests() {
    g_requested.store(false);
#ifdef _WIN32
    SetConsoleCtrlHandler(&OnControl, TRUE);
#else
    // sa_flags stays zero, so a blocking call interrupted by the signal may fail with EINTR rather
    // than restart.
    struct sigaction action {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &g_oldInt);
    sigaction(SIGTERM, &action, &g_oldTerm);
#endif
}

InterruptRequests::~InterruptRequests() {
#ifdef _WIN32
    SetConsoleCtrlHandler(&OnControl, FALSE);
#else
    sigaction(SIGINT, &g_oldInt, nullptr);
    sigaction(SIGTERM, &g_oldTerm, nullptr);
#endif
}

bool InterruptRequests::Requested() const {
    return g_requested.load();
}
