#include "token/pcsc_readers.h"

#ifdef _WIN32
#include <windows.h>
#endif
#include <winscard.h>

#include <cstring>

std::atomic<intptr_t> g_hContext{0};
std::atomic<intptr_t> g_hCard{0};
std::atomic<uint32_t> g_dwActiveProtocol{0};

namespace {
// The listing buffer: 320 characters, separating zeros and the final empty name included.
constexpr DWORD kListingCharacters = 320;
}  // namespace

int ListReaderNames(std::vector<ReaderName>& names) {
    ReaderName::value_type buffer[kListingCharacters];
    std::memset(buffer, 0, sizeof buffer);
    SCARDCONTEXT context = 0;
    if (SCardEstablishContext(SCARD_SCOPE_USER, nullptr, nullptr, &context) != SCARD_S_SUCCESS) {
        return -1;
    }
    DWORD length = kListingCharacters;
#ifdef _WIN32
    LONG result = SCardListReadersW(context, nullptr, buffer, &length);
#else
    LONG result = SCardListReaders(context, nullptr, buffer, &length);  // UTF-8 names
#endif
    if (result != SCARD_S_SUCCESS) {
        SCardReleaseContext(context);
        return -1;
    }
    // Never read past the buffer, even if the last terminator were missing.
    buffer[kListingCharacters - 1] = 0;
    for (size_t at = 0; at < kListingCharacters && buffer[at] != 0;) {
        names.emplace_back(buffer + at);
        at += names.back().size() + 1;
    }
    SCardReleaseContext(context);
    return 0;
}

intptr_t ConnectReaderNamed(const ReaderName& name) {
    SCARDCONTEXT context = 0;
    if (SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context) != SCARD_S_SUCCESS) {
        return -1;
    }
    g_hContext = static_cast<intptr_t>(context);
    SCARDHANDLE card = 0;
    DWORD protocol = 0;
#ifdef _WIN32
    LONG result = SCardConnectW(context, name.c_str(), SCARD_SHARE_SHARED,
                                SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1, &card, &protocol);
#else
    LONG result = SCardConnect(context, name.c_str(), SCARD_SHARE_SHARED,
                               SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1, &card, &protocol);
#endif
    if (result != SCARD_S_SUCCESS) return -1;  // the context stays for ReleaseReader
    g_hCard = static_cast<intptr_t>(card);
    g_dwActiveProtocol = static_cast<uint32_t>(protocol);
    return g_hCard;
}

void ReleaseReader() {
    // Handles of 0 are left alone: nothing is connected, and Wine's WinSCard has no
    // SCardDisconnect at all, so calling it would end the program there.
    if (const intptr_t card = g_hCard.exchange(0); card != 0) {
        SCardDisconnect(static_cast<SCARDHANDLE>(card), SCARD_LEAVE_CARD);
    }
    if (const intptr_t context = g_hContext.exchange(0); context != 0) {
        SCardReleaseContext(static_cast<SCARDCONTEXT>(context));
    }
}
