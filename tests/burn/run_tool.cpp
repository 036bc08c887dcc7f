#include "tests/burn/run_tool.h"

#include <QProcess>

QString RunTool(const QString& program, const QStringList& arguments, const QByteArray& input) {
    QProcess process;
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(10000) || process.exitCode() != 0) return "<failed>";
    return QString::fromLatin1(process.readAllStandardOutput()).trimmed();
}
