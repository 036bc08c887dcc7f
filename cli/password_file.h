// The password of a password-protected export, from the first line of a file: no password ever
// stands on a command line, where other users' process listings would show it.
#pragma once

#include <string>

// The first line without its line end (LF or CR LF); refuses an empty one.
bool ReadPasswordFile(const std::string& path, std::string& password, std::string& error);
