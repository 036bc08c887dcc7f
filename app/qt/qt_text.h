// The Qt window's boundary with the logic: the logic's UTF-16 text and Qt's QString.
#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

inline QString ToQString(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

inline std::u16string FromQString(const QString& text) {
    return text.toStdU16String();
}

inline QStringList ToQStringList(const std::vector<std::u16string>& texts) {
    QStringList list;
    list.reserve(qsizetype(texts.size()));
    for (const std::u16string& text : texts) list << ToQString(text);
    return list;
}
