// WinSCard's calls as a Windows program makes them under Wine, through the test winscard.dll,
// against our own pcscd with the bench's two readers (a token on the first, none on the second).
#include <gtest/gtest.h>
#include <windows.h>
#include <winscard.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "tests/wine/bench_env.h"

namespace {

using wine_bench::ReaderA;
using wine_bench::ReaderW;

// The reader names as one multi-string: each name, its zero, and the final zero.
template <typename Text>
Text MultiString(const Text& first, const Text& second) {
    Text all = first;
    all.push_back(0);
    all += second;
    all.push_back(0);
    all.push_back(0);
    return all;
}

class WinscardBridge : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(SCardEstablishContext(SCARD_SCOPE_USER, nullptr, nullptr, &context_),
                  SCARD_S_SUCCESS);
        ASSERT_NE(context_, 0u);
    }
    void TearDown() override {
        if (context_ != 0) {
            EXPECT_EQ(SCardReleaseContext(context_), SCARD_S_SUCCESS);
        }
    }

    SCARDCONTEXT context_ = 0;
};

// The listing in all its forms: length only, into a buffer, a buffer too small, allocated by
// the call, and in the ANSI code page.
TEST_F(WinscardBridge, ListsTheReaders) {
    const std::wstring expected = MultiString(ReaderW(0), ReaderW(1));
    DWORD length = 0;
    ASSERT_EQ(SCardListReadersW(context_, nullptr, nullptr, &length), SCARD_S_SUCCESS);
    EXPECT_EQ(length, expected.size());

    std::wstring buffer(expected.size() + 8, L'x');
    length = static_cast<DWORD>(buffer.size());
    ASSERT_EQ(SCardListReadersW(context_, nullptr, buffer.data(), &length), SCARD_S_SUCCESS);
    ASSERT_EQ(length, expected.size());
    EXPECT_EQ(buffer.substr(0, length), expected);

    DWORD small = 5;
    EXPECT_EQ(SCardListReadersW(context_, nullptr, buffer.data(), &small),
              static_cast<LONG>(SCARD_E_INSUFFICIENT_BUFFER));
    EXPECT_EQ(small, expected.size());

    WCHAR* allocated = nullptr;
    DWORD automatic = SCARD_AUTOALLOCATE;
    ASSERT_EQ(
        SCardListReadersW(context_, nullptr, reinterpret_cast<WCHAR*>(&allocated), &automatic),
        SCARD_S_SUCCESS);
    ASSERT_NE(allocated, nullptr);
    EXPECT_EQ(std::wstring(allocated, automatic), expected);
    EXPECT_EQ(SCardFreeMemory(context_, allocated), SCARD_S_SUCCESS);

    // Without a context, as WinSCard allows.
    buffer.assign(buffer.size(), L'x');
    length = static_cast<DWORD>(buffer.size());
    ASSERT_EQ(SCardListReadersW(0, nullptr, buffer.data(), &length), SCARD_S_SUCCESS);
    EXPECT_EQ(buffer.substr(0, length), expected);

    char ansi[128] = {};
    DWORD ansiLength = sizeof ansi;
    ASSERT_EQ(SCardListReadersA(context_, nullptr, ansi, &ansiLength), SCARD_S_SUCCESS);
    EXPECT_EQ(std::string(ansi, ansiLength), MultiString(ReaderA(0), ReaderA(1)));
}

TEST_F(WinscardBridge, ContextsAreValidUntilReleased) {
    SCARDCONTEXT other = 0;
    ASSERT_EQ(SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &other), SCARD_S_SUCCESS);
    EXPECT_NE(other, context_);
    EXPECT_EQ(SCardIsValidContext(other), SCARD_S_SUCCESS);
    EXPECT_EQ(SCardReleaseContext(other), SCARD_S_SUCCESS);
    EXPECT_EQ(SCardIsValidContext(other), static_cast<LONG>(SCARD_E_INVALID_HANDLE));
    EXPECT_EQ(SCardIsValidContext(context_), SCARD_S_SUCCESS);
}

// A connection with its transaction, an APDU there and back, and the card's status; the empty
// reader refuses a connection in both forms.
TEST_F(WinscardBridge, ConnectsTransmitsAndReportsTheCard) {
    SCARDHANDLE card = 0;
    DWORD protocol = 0;
    ASSERT_EQ(SCardConnectW(context_, ReaderW(0).c_str(), SCARD_SHARE_SHARED,
                            SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1, &card, &protocol),
              SCARD_S_SUCCESS);
    EXPECT_NE(card, 0u);
    ASSERT_TRUE(protocol == SCARD_PROTOCOL_T0 || protocol == SCARD_PROTOCOL_T1) << protocol;

    ASSERT_EQ(SCardBeginTransaction(card), SCARD_S_SUCCESS);
    // SELECT of an application the token does not have: "application not found".
    const BYTE select[] = {0x00, 0xA4, 0x04, 0x00, 0x02, 0x01, 0x02};
    BYTE response[258] = {};
    DWORD responseLength = sizeof response;
    SCARD_IO_REQUEST received = {0, 0};
    ASSERT_EQ(SCardTransmit(card, protocol == SCARD_PROTOCOL_T0 ? SCARD_PCI_T0 : SCARD_PCI_T1,
                            select, sizeof select, &received, response, &responseLength),
              SCARD_S_SUCCESS);
    ASSERT_EQ(responseLength, 2u);
    EXPECT_EQ(response[0], 0x6A);
    EXPECT_EQ(response[1], 0x82);
    EXPECT_EQ(received.dwProtocol, protocol);
    EXPECT_EQ(received.cbPciLength, sizeof(SCARD_IO_REQUEST));
    EXPECT_EQ(SCardEndTransaction(card, SCARD_LEAVE_CARD), SCARD_S_SUCCESS);

    WCHAR name[64] = {};
    DWORD nameLength = 64;
    DWORD state = 0;
    DWORD active = 0;
    BYTE atr[36] = {};
    DWORD atrLength = sizeof atr;
    ASSERT_EQ(SCardStatusW(card, name, &nameLength, &state, &active, atr, &atrLength),
              SCARD_S_SUCCESS);
    EXPECT_EQ(std::wstring(name, nameLength), ReaderW(0) + std::wstring(2, L'\0'));
    EXPECT_GE(state, static_cast<DWORD>(SCARD_POWERED));  // powered, negotiable or specific
    EXPECT_LE(state, static_cast<DWORD>(SCARD_SPECIFIC));
    EXPECT_EQ(active, protocol);
    ASSERT_GE(atrLength, 2u);
    EXPECT_EQ(atr[0], 0x3B);  // direct convention

    char* ansiName = nullptr;
    DWORD ansiLength = SCARD_AUTOALLOCATE;
    ASSERT_EQ(SCardStatusA(card, reinterpret_cast<char*>(&ansiName), &ansiLength, nullptr, nullptr,
                           nullptr, nullptr),
              SCARD_S_SUCCESS);
    ASSERT_NE(ansiName, nullptr);
    EXPECT_EQ(std::string(ansiName), ReaderA(0));
    EXPECT_EQ(SCardFreeMemory(context_, ansiName), SCARD_S_SUCCESS);

    // A reconnect that resets the token keeps the protocol.
    DWORD again = 0;
    EXPECT_EQ(SCardReconnect(card, SCARD_SHARE_SHARED, SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1,
                             SCARD_RESET_CARD, &again),
              SCARD_S_SUCCESS);
    EXPECT_EQ(again, protocol);

    EXPECT_EQ(SCardDisconnect(card, SCARD_LEAVE_CARD), SCARD_S_SUCCESS);

    EXPECT_EQ(SCardConnectA(context_, ReaderA(1).c_str(), SCARD_SHARE_SHARED,
                            SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1, &card, &protocol),
              static_cast<LONG>(SCARD_E_NO_SMARTCARD));
    EXPECT_EQ(SCardConnectW(context_, L"Ondrel No Such Reader 00 00", SCARD_SHARE_SHARED,
                            SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1, &card, &protocol),
              static_cast<LONG>(SCARD_E_UNKNOWN_READER));
}

// The states the loops wait on: what lies on each reader, no change within the time out, the
// pseudo-reader for readers that come and go beside them, and a wait ended from another thread.
TEST_F(WinscardBridge, ReportsReaderStatesAndEndsAWaitOnCancel) {
    const std::wstring first = ReaderW(0);
    const std::wstring second = ReaderW(1);
    SCARD_READERSTATEW states[3] = {};
    states[0].szReader = first.c_str();
    states[1].szReader = second.c_str();
    states[2].szReader = L"\\\\?PnP?\\Notification";
    for (auto& state : states) state.dwCurrentState = SCARD_STATE_UNAWARE;
    ASSERT_EQ(SCardGetStatusChangeW(context_, 0, states, 2), SCARD_S_SUCCESS);
    EXPECT_TRUE(states[0].dwEventState & SCARD_STATE_PRESENT) << states[0].dwEventState;
    EXPECT_TRUE(states[0].dwEventState & SCARD_STATE_CHANGED);
    ASSERT_GE(states[0].cbAtr, 2u);
    EXPECT_EQ(states[0].rgbAtr[0], 0x3B);
    EXPECT_TRUE(states[1].dwEventState & SCARD_STATE_EMPTY) << states[1].dwEventState;
    EXPECT_EQ(states[1].cbAtr, 0u);

    for (auto& state : states) state.dwCurrentState = state.dwEventState & ~SCARD_STATE_CHANGED;
    EXPECT_EQ(SCardGetStatusChangeW(context_, 200, states, 3), static_cast<LONG>(SCARD_E_TIMEOUT));
    EXPECT_FALSE(states[0].dwEventState & SCARD_STATE_CHANGED);

    SCARD_READERSTATEA ansi[2] = {};
    const std::string firstA = ReaderA(0);
    ansi[0].szReader = firstA.c_str();
    ansi[1].szReader = "\\\\?PnP?\\Notification";
    ansi[0].dwCurrentState = SCARD_STATE_EMPTY;  // out of date: the token lies there
    ansi[1].dwCurrentState = SCARD_STATE_UNAWARE;
    ASSERT_EQ(SCardGetStatusChangeA(context_, 1000, ansi, 2), SCARD_S_SUCCESS);
    EXPECT_TRUE(ansi[0].dwEventState & SCARD_STATE_PRESENT);
    EXPECT_TRUE(ansi[0].dwEventState & SCARD_STATE_CHANGED);

    // SCardCancel only ends a wait under way, so it is repeated until the wait has ended.
    std::atomic<bool> ended{false};
    std::thread canceller([&] {
        while (!ended) {
            SCardCancel(context_);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    const LONG waited = SCardGetStatusChangeW(context_, INFINITE, states, 2);
    ended = true;
    canceller.join();
    EXPECT_EQ(waited, static_cast<LONG>(SCARD_E_CANCELLED));
}

}  // namespace
