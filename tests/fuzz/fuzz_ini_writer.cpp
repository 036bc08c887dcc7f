// The INI writer over any file: after writing CUSTOMER_KEY in [CONFIG], the file holds that value
// where a reader looks for it (the first key of the first [CONFIG] section), exactly one such key
// there when the input had at most one, and every other line of the input in its order.
#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <string>

#include "keys/ini_writer.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_files.h"

namespace {

bool SameName(const QByteArray& a, const char* b) {
    return a.trimmed().compare(b, Qt::CaseInsensitive) == 0;
}

// A reader's view: the section a line opens ("[name]"), or null.
QByteArray SectionOf(const QByteArray& line) {
    const QByteArray trimmed = line.trimmed();
    const size_t close = trimmed.indexOf(']');
    if (!trimmed.startsWith('[') || close < 0) return QByteArray();
    return trimmed.mid(1, close - 1).isNull() ? QByteArray("") : trimmed.mid(1, close - 1);
}

bool IsKeyLine(const QByteArray& line) {
    const QByteArray trimmed = line.trimmed();
    const size_t equals = trimmed.indexOf('=');
    return !trimmed.startsWith(';') && equals >= 0 &&
           SameName(trimmed.left(equals), "CUSTOMER_KEY");
}

// The indexes of CUSTOMER_KEY lines in the first [CONFIG] section, and in all of them.
struct KeyLines {
    QList<size_t> first;
    int all = 0;
};

KeyLines FindKeyLines(const QList<QByteArray>& lines) {
    KeyLines found;
    int configSections = 0;
    bool inConfig = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const QByteArray section = SectionOf(lines[i]);
        if (!section.isNull()) {
            inConfig = SameName(section, "CONFIG");
            configSections += inConfig;
            continue;
        }
        if (inConfig && IsKeyLine(lines[i])) {
            ++found.all;
            if (configSections == 1) found.first.append(i);
        }
    }
    return found;
}

size_t FirstConfigSection(const QList<QByteArray>& lines) {
    for (size_t i = 0; i < lines.size(); ++i) {
        const QByteArray section = SectionOf(lines[i]);
        if (!section.isNull() && SameName(section, "CONFIG")) return i;
    }
    return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString path = QString::fromStdString(ScratchPath("KestruneCfg.ini"));
    FuzzedDataProvider in(data, size);
    const std::string valueText = in.ConsumeRandomLengthString(48);
    const QByteArray old = QByteArray::fromStdString(in.ConsumeRemainingBytesAsString());
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(old) == old.size());
    }
    const QString value = QString::fromLatin1(valueText.data(), size_t(valueText.size()));
    const bool written = WriteIniValue(path, "CONFIG", "CUSTOMER_KEY", value);
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::ReadOnly));
    const QByteArray now = file.readAll();

    if (value.contains('\n') || value.contains('\r')) {
        FUZZ_CHECK(!written && now == old);  // a value that would break the file is refused
        return 0;
    }
    FUZZ_CHECK(written);
    const QList<QByteArray> before = LineTexts(old);
    const QList<QByteArray> after = LineTexts(now);
    const QByteArray entry = "CUSTOMER_KEY=" + value.toLocal8Bit();

    // The value stands where a reader finds it: the first key of the first [CONFIG] section.
    const KeyLines keys = FindKeyLines(after);
    FUZZ_CHECK(!keys.first.isEmpty() && after[keys.first[0]] == entry);
    // Exactly one there when the input had at most one; a key in a later [CONFIG] section, which
    // no reader sees, stays as it was.
    const KeyLines oldKeys = FindKeyLines(before);
    FUZZ_CHECK(keys.first.size() == std::max<size_t>(1, oldKeys.first.size()));
    FUZZ_CHECK(keys.all == oldKeys.all + (oldKeys.first.isEmpty() ? 1 : 0));

    // Every other line in its order: taking back what the write did gives the input again.
    if (!oldKeys.first.isEmpty()) {  // the first key replaced in place
        QList<QByteArray> expected = before;
        expected[oldKeys.first[0]] = entry;
        FUZZ_CHECK(after == expected);
    } else if (const size_t header = FirstConfigSection(before); header >= 0) {
        // One line added inside the first [CONFIG] section.
        FUZZ_CHECK(after.size() == before.size() + 1);
        size_t at = 0;
        while (at < before.size() && after[at] == before[at]) ++at;
        FUZZ_CHECK(at > header && after[at] == entry);
        for (size_t i = header + 1; i < at; ++i) FUZZ_CHECK(SectionOf(before[i]).isNull());
        QList<QByteArray> taken = after;
        taken.removeAt(at);
        FUZZ_CHECK(taken == before);
    } else {  // the section added at the end
        FUZZ_CHECK((after == before + QList<QByteArray>{"[CONFIG]", entry}));
    }
    return 0;
}
