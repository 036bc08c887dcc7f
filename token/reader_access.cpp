/*
 * Bridges the window's UTF-16 reader names to the PC/SC calls' own text, and routes the loops'
 * reader operations through a replaceable ReaderAccess. ListReaders joins the names into one text,
 * each ended by "[E]", and WaitForReaderSet splits such a listing back into names. The default
 * RealReaderAccess forwards to the free functions and keeps one ReaderEvents per loop.
 * SetReaderAccess swaps the instance that Readers() returns.
 */
#include "token/reader_access.h"

#include <vector>

#include "dialog/text.h"

namespace {

std::u16string FromReaderName(const ReaderName& name) {
#ifdef _WIN32
    // On Windows both sides are 16-bit, so the units are copied one by one.
    return std::u16string(name.begin(), name.end());
#else
    return Utf8ToUtf16(name);
#endif
}

}  // namespace

ReaderName ToReaderName(const std::u16string& name) {
#ifdef _WIN32
    return ReaderName(name.begin(), name.end());
#else
    return Utf16ToUtf8(name);
#endif
}

int ListReaders(std::u16string& text) {
    std::vector<ReaderName> names;
    if (ListReaderNames(names) != 0) return -1;
    for (const ReaderName& name : names) {
        text += FromReaderName(name);
        text += u"[E]";
    }
    return 0;
}

intptr_t ConnectReader(const std::u16string& name) {
    return ConnectReaderNamed(ToReaderName(name));
}

namespace {
class RealReaderAccess : public ReaderAccess {
  public:
    int List(std::u16string& text) override { return ListReaders(text); }
    intptr_t Connect(const std::u16string& name) override { return ConnectReader(name); }
    void Release() override { ReleaseReader(); }

    ReaderWait WaitForReaderSet(const std::u16string& listing,
                                std::chrono::milliseconds timeout) override {
        std::vector<ReaderName> known;
        const std::u16string_view end = u"[E]";
        // Splits on "[E]" and skips empty pieces, such as those in "[E][E]". A last name without
        // the marker still counts, so "A[E]B" gives A and B.
        for (size_t start = 0; start < listing.size();) {
            size_t stop = listing.find(end, start);
            if (stop == std::u16string::npos) stop = listing.size();
            if (stop > start) known.push_back(ToReaderName(listing.substr(start, stop - start)));
            start = stop + end.size();
        }
        return monitorEvents_.WaitForReaderSet(known, timeout);
    }
    ReaderWait WaitForReader(const std::u16string& name, bool tokenSeen,
                             std::chrono::milliseconds timeout) override {
        return watchEvents_.WaitForReader(ToReaderName(name), tokenSeen, timeout);
    }
    void WakeMonitor() override { monitorEvents_.Wake(); }
    void WakeWatch() override { watchEvents_.Wake(); }

  private:
    // One per loop: each has one waiting thread, and a wake reaches only its own loop.
    ReaderEvents monitorEvents_;
    ReaderEvents watchEvents_;
};
RealReaderAccess g_realAccess;
std::atomic<ReaderAccess*> g_access{&g_realAccess};
}  // namespace

ReaderAccess& Readers() {
    return *g_access.load();
}
void SetReaderAccess(ReaderAccess* access) {
    // A null pointer falls back to the real operations.
    g_access = access ? access : &g_realAccess;
}
