// PC/SC reader access: the reader listing, the presence test and its release.
#pragma once

#include <QString>
#include <chrono>
#include <cstdint>

#include "token/pcsc_readers.h"   // the handles and ReleaseReader
#include "token/reader_events.h"  // ReaderWait

// Appends every reader name followed by "[E]" to text. 0 on success, -1 when listing fails.
int ListReaders(QString& text);
// Connects in shared mode (T=0 or T=1). -1 when no connection could be made, else the card handle.
intptr_t ConnectReader(QString name);

// The seam through which tests replace the PC/SC operations that the loops call with scripted
// ones. The loops call Readers(); by default it forwards to the functions above.
class ReaderAccess {
  public:
    virtual ~ReaderAccess() = default;
    virtual int List(QString& text) = 0;
    virtual intptr_t Connect(const QString& name) = 0;
    virtual void Release() = 0;

    // Between passes the loops wait for news: the monitor for a change of the reader set (the
    // readers of its last listing, as ListReaders gives them), the token watch for a change of its
    // reader's state. Each wait has one caller thread; the wakes may come from any thread. By
    // default there is no news to wait for: Failed, and the loops keep their own pace.
    virtual ReaderWait WaitForReaderSet(const QString& /*listing*/,
                                        std::chrono::milliseconds /*timeout*/) {
        return ReaderWait::Failed;
    }
    virtual ReaderWait WaitForReader(const QString& /*name*/, bool /*tokenSeen*/,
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
