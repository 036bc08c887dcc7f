#include "burn/serial_check.h"

namespace {

bool IsControl(QChar c) {
    return c.category() == QChar::Other_Control;  // C0, DEL and C1
}

}  // namespace

bool IsRecordSafeSerial(const QString& serial) {
    static const QString kFormulaStarts = QStringLiteral("=+-@");
    if (!serial.isEmpty() && kFormulaStarts.contains(serial.front())) return false;
    for (QChar c : serial)
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\'') ||
            IsControl(c))
            return false;
    return true;
}

QString PrintableSerial(const QString& serial) {
    QString text = serial;
    for (QChar& c : text)
        if (IsControl(c)) c = QLatin1Char('?');
    return text;
}
