// LoadSeedFile over any file: every map value is upper-case hex of even length, and every entry
// comes from a line with a blank, one entry per serial.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "seeds/seed_source.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_files.h"

namespace {

// Serial bytes as the reader widens them (the system's 8-bit encoding, a byte-order mark kept).
std::u16string Widened(const QByteArray& serial) {
    QStringDecoder decoder(QStringDecoder::System, QStringConverter::Flag::ConvertInitialBom);
    return QString(decoder.decode(serial)).toStdU16String();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = ScratchPath("seeds.txt");
    const QByteArray file(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
    FILE* out = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(out != nullptr);
    FUZZ_CHECK(std::fwrite(file.constData(), 1, size, out) == size);
    std::fclose(out);

    std::lock_guard<std::mutex> lock(g_seedLock);
    g_seedMap[u"stale"] = u"00";  // an earlier map is replaced as a whole
    FUZZ_CHECK(LoadSeedFile(QString::fromStdString(path)));

    std::set<std::u16string> serials;
    for (const QByteArray& line : LineTexts(file)) {
        const size_t blank = line.indexOf(' ');
        if (blank >= 0) serials.insert(Widened(line.left(blank)));
    }
    FUZZ_CHECK(g_seedMap.size() == serials.size());
    for (const auto& [serial, seed] : g_seedMap) {
        FUZZ_CHECK(serials.count(serial) == 1);
        FUZZ_CHECK(seed.size() % 2 == 0 && seed.size() <= 2 * 125);
        for (char16_t c : seed) FUZZ_CHECK((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'));
    }
    g_seedMap.clear();
    return 0;
}
