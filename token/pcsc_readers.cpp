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

// A context that no longer reaches a running service: it went away, or it was restarted since
// the context was established.
bool IsDeadContext(LONG result) {
    return result == SCARD_E_NO_SERVICE || result == SCARD_E_INVALID_HANDLE ||
           result == SCARD_E_SERVICE_STOPPED;
}

// A resource-manager context kept across calls by the thread that makes them (each loop runs on
// a thread of its own), released when the thread ends. Establishing a context costs the service
// a connection and a thread, so it is done once, and again only after a call found the context
// dead.
class KeptContext {
  public:
    explicit KeptContext(DWORD scope) : scope_(scope) {}
    ~KeptContext() { Drop(); }
    KeptContext(const KeptContext&) = delete;
    KeptContext& operator=(const KeptContext&) = delete;

    // Runs call(context) and returns its result. A call that finds a kept context dead runs
    // once more in a new context, so it answers as a call in a context of its own would; when
    // no context can be established, SCARD_E_NO_SERVICE.
    template <typename Call>
    LONG Run(Call call) {
        const bool kept = context_ != 0;
        if (!kept && !Establish()) return SCARD_E_NO_SERVICE;
        LONG result = call(context_);
        if (!IsDeadContext(result)) return result;
        Drop();
        if (!kept) return result;
        if (!Establish()) return SCARD_E_NO_SERVICE;
        result = call(context_);
        if (IsDeadContext(result)) Drop();
        return result;
    }

  private:
    bool Establish() {
        if (SCardEstablishContext(scope_, nullptr, nullptr, &context_) == SCARD_S_SUCCESS)
            return true;
        context_ = 0;
        return false;
    }
    void Drop() {
        if (context_ != 0) SCardReleaseContext(context_);
        context_ = 0;
    }

    DWORD scope_;
    SCARDCONTEXT context_ = 0;
};

thread_local KeptContext t_listingContext(SCARD_SCOPE_USER);
thread_local KeptContext t_presenceContext(SCARD_SCOPE_SYSTEM);

}  // namespace

int ListReaderNames(std::vector<ReaderName>& names) {
    ReaderName::value_type buffer[kListingCharacters];
    const LONG result = t_listingContext.Run([&](SCARDCONTEXT context) {
        std::memset(buffer, 0, sizeof buffer);
        DWORD length = kListingCharacters;
#ifdef _WIN32
        return SCardListReadersW(context, nullptr, buffer, &length);
#else
        return SCardListReaders(context, nullptr, buffer, &length);  // UTF-8 names
#endif
    });
    if (result != SCARD_S_SUCCESS) return -1;
    // Never read past the buffer, even if the last terminator were missing.
    buffer[kListingCharacters - 1] = 0;
    for (size_t at = 0; at < kListingCharacters && buffer[at] != 0;) {
        names.emplace_back(buffer + at);
        at += names.back().size() + 1;
    }
    return 0;
}

intptr_t ConnectReaderNamed(const ReaderName& name) {
    SCARDHANDLE card = 0;
    DWORD protocol = 0;
    SCARDCONTEXT used = 0;
    const LONG result = t_presenceContext.Run([&](SCARDCONTEXT context) {
        used = context;
#ifdef _WIN32
        return SCardConnectW(context, name.c_str(), SCARD_SHARE_SHARED,
                             SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1, &card, &protocol);
#else
        return SCardConnect(context, name.c_str(), SCARD_SHARE_SHARED,
                            SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1, &card, &protocol);
#endif
    });
    if (result != SCARD_S_SUCCESS) return -1;
    g_hContext = static_cast<intptr_t>(used);
    g_hCard = static_cast<intptr_t>(card);
    g_dwActiveProtocol = static_cast<uint32_t>(protocol);
    return g_hCard;
}

void ReleaseReader() {
    // A handle of 0 is left alone: nothing is connected, and Wine's WinSCard has no
    // SCardDisconnect at all, so calling it would end the program there.
    if (const intptr_t card = g_hCard.exchange(0); card != 0) {
        SCardDisconnect(static_cast<SCARDHANDLE>(card), SCARD_LEAVE_CARD);
    }
    // The context itself stays with the thread for its next connection.
    g_hContext = 0;
}
