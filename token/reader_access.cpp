#include "token/reader_access.h"

#include <QStringList>

#include <vector>

namespace {

QString FromReaderName(const ReaderName& name) {
#ifdef _WIN32
    return QString::fromStdWString(name);
#else
    return QString::fromStdString(name);
#endif
}

ReaderName ToReaderName(const QString& name) {
#ifdef _WIN32
    return name.toStdWString();
#else
    return name.toStdString();
#endif
}

}  // namespace

int ListReaders(QString& text) {
    std::vector<ReaderName> names;
    if (ListReaderNames(names) != 0) return -1;
    for (const ReaderName& name : names) {
        text += FromReaderName(name);
        text += QStringLiteral("[E]");
    }
    return 0;
}

intptr_t ConnectReader(QString name) {
    return ConnectReaderNamed(ToReaderName(name));
}

namespace {
class RealReaderAccess : public ReaderAccess {
  public:
    int List(QString& text) override { return ListReaders(text); }
    intptr_t Connect(const QString& name) override { return ConnectReader(name); }
    void Release() override { ReleaseReader(); }

    ReaderWait WaitForReaderSet(const QString& listing,
                                std::chrono::milliseconds timeout) override {
        std::vector<ReaderName> known;
        for (const QString& name : listing.split(QStringLiteral("[E]"), Qt::SkipEmptyParts))
            known.push_back(ToReaderName(name));
        return monitorEvents_.WaitForReaderSet(known, timeout);
    }
    ReaderWait WaitForReader(const QString& name, bool tokenSeen,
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
    g_access = access ? access : &g_realAccess;
}
