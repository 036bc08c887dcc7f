// Runs a reference tool (base32, oathtool, a shell pipe) for a cross-check.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The tool's standard output, trimmed; "<failed>" when it does not finish in 10 s or fails.
QString RunTool(const QString& program, const QStringList& arguments, const QByteArray& input = {});
