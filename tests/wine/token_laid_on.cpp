// Before any test: waits until pcscd itself sees the token that the script laid on the first
// reader. The simulator takes it at once, but pcscd notices it only at its next poll.
#include <gtest/gtest.h>
#include <windows.h>
#include <winscard.h>

#include "tests/wine/bench_env.h"

namespace {

class TokenLaidOn : public ::testing::Environment {
  public:
    void SetUp() override {
        SCARDCONTEXT context = 0;
        ASSERT_EQ(SCardEstablishContext(SCARD_SCOPE_USER, nullptr, nullptr, &context),
                  SCARD_S_SUCCESS);
        const std::wstring reader = wine_bench::ReaderW(0);
        SCARD_READERSTATEW state = {};
        state.szReader = reader.c_str();
        state.dwCurrentState = SCARD_STATE_UNAWARE;
        const DWORD deadline = GetTickCount() + 10000;
        LONG result = SCARD_S_SUCCESS;
        while (result == SCARD_S_SUCCESS && !(state.dwEventState & SCARD_STATE_PRESENT) &&
               GetTickCount() < deadline) {
            result = SCardGetStatusChangeW(context, 1000, &state, 1);
            if (result == static_cast<LONG>(SCARD_E_TIMEOUT)) result = SCARD_S_SUCCESS;
            state.dwCurrentState = state.dwEventState & ~SCARD_STATE_CHANGED;
        }
        SCardReleaseContext(context);
        ASSERT_EQ(result, SCARD_S_SUCCESS);
        ASSERT_TRUE(state.dwEventState & SCARD_STATE_PRESENT) << "no token on the first reader";
    }
};

const auto* const g_tokenLaidOn = ::testing::AddGlobalTestEnvironment(new TokenLaidOn);

}  // namespace
