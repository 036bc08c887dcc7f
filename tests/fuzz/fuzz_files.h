// For the fuzz targets that go through a file: a scratch path on a memory file system, and a
// file's lines as our readers and writers split them.
#pragma once

#include <unistd.h>

#include <QByteArray>
#include <QList>
#include <string>

// One file per process and name, in /dev/shm where it can be written (else /tmp).
inline std::string ScratchPath(const std::string& name) {
    const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(folder) + "/ondrel-fuzz-" + std::to_string(getpid()) + "-" + name;
}

// The lines up to each LF, without it and without a CR right before it; a last line without LF
// counts when it is not empty.
inline QList<QByteArray> LineTexts(const QByteArray& file) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < file.size()) {
        const qsizetype end = file.indexOf('\n', start);
        if (end < 0) {
            lines.append(file.mid(start));
            break;
        }
        QByteArray line = file.mid(start, end - start);
        if (line.endsWith('\r')) line.chop(1);
        lines.append(line);
        start = end + 1;
    }
    return lines;
}
