// The folder that holds the program's executable, and the folder of the key dialog's INI file.
#pragma once

#include <string>

// The running executable's folder, without a trailing separator.
std::u16string ProgramFolderText();

// Where the key dialog's INI file lies: beside the program, on Windows and wherever the program's
// folder can be written (a build tree); else, as for an installed package, in the user's
// configuration folder: $XDG_CONFIG_HOME/TamrekOndrel, or ~/.config/TamrekOndrel without it.
std::u16string IniFileFolder();

// Makes ProgramFolderText() answer with folder instead (tests); an empty folder restores the real
// one.
void OverrideProgramFolder(const std::u16string& folder);
