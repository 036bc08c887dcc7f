#include "token/reader_access.h"

#include <vector>

#include "dialog/text.h"

namespace {

std::u16string FromReaderName(const ReaderName& name) {
#ifdef _WIN32
    return std::u16string(name.begin(), name.end());
#else
    return Utf8ToUtf16(name);
#endif
}

ReaderName ToReaderName(const std::u16string& name) {
#ifdef _WIN32
    return ReaderName(name.begin(), name.end());
#else
    return Utf16ToUtf8(name);
#endif
}

}  // namespace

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
