// PC/SC reader access: the reader listing, the presence test and its release.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "token/pcsc_readers.h"   // the handles and ReleaseReader
#include "token/reader_events.h"  // ReaderWait

// A reader name as the window holds it, in the PC/SC calls' own text.
ReaderName ToReaderName(const std::u16string& name);
// Appends every reader name followed by "[E]" to text. 0 on success, -1 when listing fails.
int ListReaders(std::u16string& text);
// Connects in shared mode (T=0 or T=1). -1 when no connection could be made, else the card handle.
intptr_t ConnectReader(const std::u16string& name);

// The seam through which tests replace the PC/SC operations that the loops call with scripted
// ones. The loops call Readers(); by default it forwards to the functions above.
class ReaderAccess {
  public:
    virtual ~ReaderAccess() = default;
    virtual int List(std::u16string& text) = 0;
    virtual intptr_t Connect(const std::u16string& name) = 0;
    virtual void Release() = 0;

    // Between passes the loops wait for news: the monitor for a change of the reader set (the
    // readers of its last listing, as ListReaders gives them), the token watch for a change of its
    // reader's state. Each wait has one caller thread; the wakes may come from any thread. By
    // default there is no news to wait for: Failed, and the loops keep their own pace.
    virtual ReaderWait WaitForReaderSet(const std::u16string& /*listing*/,
                                        std::chrono::milliseconds /*timeout*/) {
        return ReaderWait::Failed;
    }
    virtual ReaderWait WaitForReader(const std::u16string& /*name*/, bool /*tokenSeen*/,
                                     std::chrono::milliseconds /*timeout*/) {
        return ReaderWait::Failed;
    }
    // Ends the monitor's or the token watch's wait at once (or its next one).
    virtual void WakeMonitor() {}
    virtual void WakeWatch() {}
};
ReaderAccess& Readers();
// Replaces the operations (nullptr restores the real PC/SC ones). Not for use while loops run.
void SetReaderAccess(ReaderAccess* access);
