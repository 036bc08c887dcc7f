// The folder that holds the program's executable, and the folder of the key dialog's INI file.
#pragma once

#include <QString>

// The executable's folder, without a trailing separator: the application's folder when an
// application object exists, else the folder of the running executable.
QString ProgramFolder();

// Where the key dialog's INI file lies: beside the program, on Windows and wherever the program's
// folder can be written (a build tree); else, as for an installed package, in the user's
// configuration folder (QStandardPaths::AppConfigLocation, ~/.config/TamrekOndrel on Linux).
QString IniFileFolder();

// Makes ProgramFolder() answer with folder instead (tests); an empty folder restores the real one.
void OverrideProgramFolder(const QString& folder);
